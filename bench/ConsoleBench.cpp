// kesmar-console-bench: the operator console's start-up, memory and log.
//   kesmar-console-bench [--starts N] [--lines N]   all of it, each figure
//                                                   from a fresh process
//                                                   (7 starts, 100000 lines)
//   kesmar-console-bench --show      one start: prints "shown <VmHWM kB>"
//   kesmar-console-bench --log N     Init, N log lines, then Status
// A start is measured from the spawn of a process that does what
// kesmar-console's main does (the application, the window from its form,
// show) to the window reported exposed and painted. The log lines come the
// way the driver's reports come: after Init has opened the virtual
// dispenser's port (and made the port's journal file, in a throw-away state
// folder), from a worker thread, through the window's DispenserMessage, each
// written to that journal before it is shown. Afterwards the window must
// still work: Status runs its exchange into the long log.
// Runs under whatever QT_QPA_PLATFORM and DISPLAY say (offscreen, or Xvfb).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchPort.h"
#include "TestFormApp.h"

extern char** environ;

namespace {

using TMilliseconds = std::chrono::duration<double, std::milli>;

constexpr int kStarts = 7;
constexpr int kLines = 100'000;

// A field of /proc/self/status in kB (VmHWM: peak resident memory, VmRSS).
long StatusKb(const char* Field) {
  std::ifstream Status("/proc/self/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind(Field, 0) == 0) return std::stol(Line.substr(std::strlen(Field) + 1));
  return -1;
}

void ShowWindow(TForm1& Window) {
  Form1 = &Window;
  Window.show();
  if (!QTest::qWaitForWindowExposed(&Window)) {
    std::fprintf(stderr, "the window was never exposed\n");
    std::exit(1);
  }
  QApplication::processEvents();  // the first paint
}

int Show(int argc, char* argv[]) {
  TTemporaryConfigHome Home;  // the window's journal goes there
  QApplication Application(argc, argv);
  TForm1 Window;
  ShowWindow(Window);
  std::printf("shown %ld\n", StatusKb("VmHWM:"));
  return 0;
}

// Lines such as one exchange logs, over and over.
void SendLines(int Count) {
  const std::pair<int32_t, const char*> kLines[] = {{209, "->STATUS"},
                                                    {150, "<-ASC"},
                                                    {2, " 1 50 2 46 0 30 3 0 3 13"},
                                                    {211, "->ASC"},
                                                    {303, "SENSOR0: 3 SENSOR1: 0"},
                                                    {110, "Error couse: Good"},
                                                    {107, "Timeout of response is over"}};
  for (int i = 0; i < Count; ++i) {
    const auto& [Code, Text] = kLines[i % std::size(kLines)];
    Form1->DispenserMessage(Code, Text);
  }
}

// Lines the log shows (an empty log is one empty block).
int ShownLines(const QPlainTextEdit& Log) { return Log.document()->isEmpty() ? 0 : Log.document()->blockCount(); }

// Runs an event loop, as the program's own does, until the log shows Count
// lines (a sleeping poll would add its sleeps to the figure).
bool WaitForLines(QPlainTextEdit& Log, int Count) {
  const auto Shown = [&Log, Count] { return ShownLines(Log) >= Count; };
  if (Shown()) return true;
  QEventLoop Loop;
  QObject::connect(Log.document(), &QTextDocument::contentsChanged, &Loop, [&] {
    if (Shown()) Loop.quit();
  });
  QTimer::singleShot(600'000, &Loop, &QEventLoop::quit);
  Loop.exec();
  return Shown();
}

// CPU time of the whole process so far (user + system, every thread).
double ProcessCpuMs() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  const auto Ms = [](const timeval& Time) { return Time.tv_sec * 1000.0 + Time.tv_usec / 1000.0; };
  return Ms(Usage.ru_utime) + Ms(Usage.ru_stime);
}

// Lines of the journal file at Path.
long JournalLines(const std::filesystem::path& Path) {
  std::ifstream Journal(Path);
  long Lines = 0;
  for (std::string Line; std::getline(Journal, Line);) ++Lines;
  return Lines;
}

// Init on the virtual dispenser's port, as the operator would start.
bool Init(TForm1& Window) {
  Window.EditComPort->setText(QString::number(TBenchPort::kPort));
  const TSteady::time_point Began = TSteady::now();
  Window.ButtonComPort->click();
  const bool Opened = Window.ButtonStatus->isEnabled();
  std::printf("Init: %s in %.1f ms\n", Opened ? "port open" : "FAILED", TMilliseconds(TSteady::now() - Began).count());
  return Opened;
}

int Log(int argc, char* argv[], int Count) {
  TTemporaryConfigHome Home;
  TPtyDispenserHost Host;
  TPortLink Link(ComPortMapEntry(ComPortMapDirectory(), TBenchPort::kPort), Host.SlavePath());

  QApplication Application(argc, argv);
  TForm1 Window;
  ShowWindow(Window);
  QPlainTextEdit& Log = *Window.MemoMessages;
  if (!Init(Window)) return 1;
  const std::filesystem::path Journal = Window.Journal().Path();
  const long JournalBefore = JournalLines(Journal);
  const long OpenKb = StatusKb("VmRSS:");

  const double CpuBefore = ProcessCpuMs();
  const int LinesBefore = ShownLines(Log);
  const TSteady::time_point Began = TSteady::now();
  double SentMs = 0;
  std::thread Worker([Count, Began, &SentMs] {
    SendLines(Count);
    SentMs = TMilliseconds(TSteady::now() - Began).count();
  });
  const bool AllShown = WaitForLines(Log, LinesBefore + Count);
  Worker.join();
  const double LinesMs = TMilliseconds(TSteady::now() - Began).count();
  const double LinesCpuMs = ProcessCpuMs() - CpuBefore;
  std::printf("%d log lines: %s in %.0f ms; resident memory %ld kB -> %ld kB (+%.1f MB), peak %ld kB\n", Count,
              AllShown ? "all shown" : "NOT ALL SHOWN", LinesMs, OpenKb, StatusKb("VmRSS:"),
              static_cast<double>(StatusKb("VmRSS:") - OpenKb) / 1024, StatusKb("VmHWM:"));
  // Each line is on disk before it is shown: the port's journal holds them all.
  const long Journaled = JournalLines(Journal) - JournalBefore;
  std::printf(
      "  CPU time of both threads %.0f ms; the driver's thread reported them in %.0f ms; journal: %s, +%ld lines, "
      "%.1f MB\n",
      LinesCpuMs, SentMs, Journal.filename().c_str(), Journaled,
      static_cast<double>(std::filesystem::file_size(Journal)) / (1024 * 1024));

  TSteady::time_point Step = TSteady::now();
  Log.verticalScrollBar()->setValue(0);
  Log.repaint();
  Log.verticalScrollBar()->setValue(Log.verticalScrollBar()->maximum());
  Log.repaint();
  std::printf("  scroll to the top and back to the end, painted: %.1f ms\n",
              TMilliseconds(TSteady::now() - Step).count());

  const int Before = ShownLines(Log);
  Step = TSteady::now();
  Window.ButtonStatus->click();
  const bool StatusShown = WaitForLines(Log, Before + 6);
  std::printf("  Status: %s in %.1f ms, last line \"%s\"\n", StatusShown ? "6 lines shown" : "FAILED",
              TMilliseconds(TSteady::now() - Step).count(), Log.document()->lastBlock().text().toStdString().c_str());
  return AllShown && Journaled == Count && StatusShown ? 0 : 1;
}

// Runs this program with Arguments; returns the time from the spawn to the
// first line it prints, and that line.
std::pair<double, std::string> Spawn(const std::vector<std::string>& Arguments) {
  int Pipe[2];
  if (pipe(Pipe) != 0) std::exit(1);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
  std::vector<char*> Argv;
  static char Self[] = "/proc/self/exe";
  Argv.push_back(Self);
  for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);
  pid_t Child = 0;
  const TSteady::time_point Began = TSteady::now();
  if (posix_spawn(&Child, Self, &Actions, nullptr, Argv.data(), environ) != 0) std::exit(1);
  close(Pipe[1]);
  std::string Output;
  char Byte = 0;
  double FirstLineMs = -1;
  while (read(Pipe[0], &Byte, 1) == 1) {
    if (Byte == '\n' && FirstLineMs < 0) FirstLineMs = TMilliseconds(TSteady::now() - Began).count();
    Output += Byte;
  }
  close(Pipe[0]);
  int Status = 0;
  waitpid(Child, &Status, 0);
  posix_spawn_file_actions_destroy(&Actions);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
    std::fprintf(stderr, "the console bench child failed:\n%s", Output.c_str());
    std::exit(1);
  }
  return {FirstLineMs, Output};
}

int All(int Starts, int Lines) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  std::printf("platform: %s%s\n", Platform ? Platform : "default", std::getenv("DISPLAY") ? ", DISPLAY set" : "");
  std::vector<double> Times;
  std::vector<double> Peaks;
  for (int i = 0; i < Starts; ++i) {
    const auto [Ms, Output] = Spawn({"--show"});
    Times.push_back(Ms);
    Peaks.push_back(std::stod(Output.substr(Output.find(' ') + 1)));
  }
  std::printf("start to shown window: median %.1f ms of %d starts (min %.1f, max %.1f); peak memory median %.1f MB\n",
              Median(Times), Starts, *std::min_element(Times.begin(), Times.end()),
              *std::max_element(Times.begin(), Times.end()), Median(Peaks) / 1024);
  std::fputs(Spawn({"--log", std::to_string(Lines)}).second.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && std::strcmp(argv[1], "--show") == 0) return Show(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--log") == 0) return Log(argc, argv, std::atoi(argv[2]));
  int Starts = kStarts;
  int Lines = kLines;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--starts") == 0)
      Starts = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--lines") == 0)
      Lines = std::atoi(argv[i + 1]);
    else
      Starts = 0;
  }
  if (argc % 2 == 0 || Starts < 1 || Lines < 1) {
    std::fprintf(stderr, "usage: kesmar-console-bench [--starts N (%d)] [--lines N (%d)]\n", kStarts, kLines);
    return 2;
  }
  return All(Starts, Lines);
}
