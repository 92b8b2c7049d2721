// The log and the journal of the real window: undo never takes back what
// the program appended, every line shown is in the journal first, lines from
// the driver's thread keep their order, a journal that cannot be written
// stops nothing, the Journal menu, and a console killed outright.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "Catchers.h"
#include "KesmarVersion.h"
#include "WindowBench.h"

extern char** environ;

namespace {

const QRegularExpression kStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));

// The journal's entries without their stamps; notes keep their "# ".
QStringList JournalEntries(const std::filesystem::path& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::stringstream Text;
  Text << File.rdbuf();
  QStringList Entries;
  for (const QString& Entry : QString::fromStdString(Text.str()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (!kStamp.match(Entry).hasMatch()) return {QStringLiteral("unstamped: ") + Entry};
    Entries << Entry.mid(24);
  }
  return Entries;
}

QStringList LogLinesOnly(QStringList Entries) {
  Entries.removeIf([](const QString& Entry) { return Entry.startsWith(QStringLiteral("# ")); });
  return Entries;
}

// What the process writes to its standard error while this lives.
class TStderrCapture {
 public:
  TStderrCapture() : FFile(std::tmpfile()), FSaved(::dup(STDERR_FILENO)) {
    std::fflush(stderr);
    ::dup2(::fileno(FFile), STDERR_FILENO);
  }
  ~TStderrCapture() {
    std::fflush(stderr);
    ::dup2(FSaved, STDERR_FILENO);
    ::close(FSaved);
    std::fclose(FFile);
  }
  QString Text() const {
    std::fflush(stderr);
    std::string Bytes(static_cast<size_t>(::lseek(::fileno(FFile), 0, SEEK_END)), '\0');
    const ssize_t Read = ::pread(::fileno(FFile), Bytes.data(), Bytes.size(), 0);
    Bytes.resize(Read > 0 ? static_cast<size_t>(Read) : 0);
    return QString::fromStdString(Bytes);
  }

 private:
  std::FILE* FFile;
  int FSaved;
};

// Answers the next file dialog as the operator does once it is up with the
// cursor in its file name field: types Path there and accepts, or cancels
// when Path is empty. Not before: until then the dialog may still move the
// focus, and QFileDialog::selectFile() leaves a focused field as it was. A
// dialog that never gets there is cancelled after a while, and the test
// fails on what was not saved.
void AnswerFileDialog(const QString& Path) {
  auto* Poll = new QTimer;
  Poll->setInterval(5);
  const QDeadlineTimer Deadline(std::chrono::seconds(10));
  QObject::connect(Poll, &QTimer::timeout, [Poll, Path, Deadline] {
    auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!Dialog) return;
    auto* Name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const bool Ready = Dialog->isActiveWindow() && Name && Dialog->isAncestorOf(Name);
    if (!Ready && !Deadline.hasExpired()) return;
    if (!Ready) {
      qWarning("the file dialog never had the focus in its file name field");
      Dialog->reject();
    } else if (Path.isEmpty()) {
      Dialog->reject();
    } else {
      Name->setText(Path);
      static_cast<QDialog*>(Dialog)->accept();  // QFileDialog::accept() is protected
    }
    Poll->deleteLater();
    Poll->stop();
  });
  Poll->start();
}

// A shell script at Path that runs Body.
void WriteProgram(const QString& Path, const QString& Body) {
  QFile Program(Path);
  QVERIFY(Program.open(QIODevice::WriteOnly));
  Program.write("#!/bin/sh\n" + Body.toUtf8() + '\n');
  Program.close();
  QVERIFY(Program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
}

QString ReadFile(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

}  // namespace

class TConsoleLogTest : public TWindowBench {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void UndoNeverTakesBackAppendedLines();
  void JournalHoldsEveryShownLine();
  void JournalHasTheLineBeforeTheDriverGoesOn();
  void EachInitIsNotedWithWhereItLed();
  void LinesFromTheDriversThreadKeepTheirOrder();
  void UnwritableJournalStopsNothing_data();
  void UnwritableJournalStopsNothing();
  void JournalMenu();
  void JournalFolderThatDoesNotOpenShowsItsPathAndWhy_data();
  void JournalFolderThatDoesNotOpenShowsItsPathAndWhy();
  void SaveLogAsWritesTheLogAsShown();
  void SaveLogAsThatFailsSaysWhy();
  void KilledConsoleLeavesEveryShownLineInItsJournal();

 private:
  std::filesystem::path JournalFolder() const {
    return std::filesystem::path(FConfigHome->StateHome()) / "tovrin-kesmar" / "journal";
  }
};

void TConsoleLogTest::init() { StartBench(); }

void TConsoleLogTest::cleanup() { StopBench(); }

void TConsoleLogTest::UndoNeverTakesBackAppendedLines() {
  QPlainTextEdit* Memo = FWindow->MemoMessages;
  QTest::keyClicks(Memo, QStringLiteral("typed first"));
  OpenPortTwo();
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  QTest::keyClicks(Memo, QStringLiteral(" and after"));
  const QStringList Before = LogLines();
  QCOMPARE(Before.size(), 7);
  QCOMPARE(Before.back(), QStringLiteral("110 : Error couse: Good and after"));

  Memo->setFocus();
  for (int Press = 0; Press < 10; ++Press) QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(LogLines(), Before);

  // The context menu's Undo, as the operator reaches it with the mouse.
  bool UndoSeen = false;
  bool UndoOffered = true;
  QTimer MenuWatch;
  MenuWatch.setInterval(5);
  connect(&MenuWatch, &QTimer::timeout, [&] {
    auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!Menu) return;
    for (QAction* Item : Menu->actions())
      if (Item->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Undo"))) {
        UndoSeen = true;
        UndoOffered = Item->isEnabled();
        Item->trigger();
      }
    Menu->close();
  });
  MenuWatch.start();
  QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(5, 5), Memo->viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(Memo->viewport(), &Event);
  QTRY_VERIFY(UndoSeen);
  QVERIFY(!UndoOffered);
  QCOMPARE(LogLines(), Before);

  // A further command appends as before, and there is still nothing to undo.
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(LogLines().size(), 13);
  QCOMPARE(LogLines().mid(0, 7), Before);
}

void TConsoleLogTest::JournalHoldsEveryShownLine() {
  QTest::keyClicks(FWindow->MemoMessages, QStringLiteral("typed"));
  OpenPortTwo();
  FWindow->EditUpper->setText(QStringLiteral("5"));
  QTest::mouseClick(FWindow->ButtonUpperDispense, Qt::LeftButton);
  QTest::mouseClick(FWindow->ButtonReadPort, Qt::LeftButton);

  const std::filesystem::path Path = FWindow->Journal().Path();
  QCOMPARE(Path.parent_path(), JournalFolder());
  QVERIFY2(QRegularExpression(QStringLiteral("^kesmar-console_COM2_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.log$"))
               .match(QString::fromStdString(Path.filename().string()))
               .hasMatch(),
           qPrintable(QString::fromStdString(Path.string())));
  const QStringList Entries = JournalEntries(Path);
  QVERIFY(!Entries.isEmpty());
  QCOMPARE(Entries.front(), QStringLiteral("# kesmar-console " KESMAR_VERSION));
  // What the operator typed is not the program's; every appended line is.
  QStringList Shown = LogLines();
  QCOMPARE(Shown.front(), QStringLiteral("typed"));
  Shown.removeFirst();
  QCOMPARE(Shown.size(), 7);
  QCOMPARE(LogLinesOnly(Entries), Shown);
}

void TConsoleLogTest::JournalHasTheLineBeforeTheDriverGoesOn() {
  OpenPortTwo();
  const QStringList Before = LogLines();
  const QString Line = QStringLiteral("Ошибка : 107 : Timeout of response is over");
  std::thread Driver([this] { FWindow->DispenserMessage(107, "Timeout of response is over"); });
  Driver.join();
  // The window's thread has not run yet: the line is on disk, not yet shown.
  QCOMPARE(LogLines(), Before);
  QCOMPARE(LogLinesOnly(JournalEntries(FWindow->Journal().Path())), Before + QStringList{Line});
  QTRY_COMPARE(LogLines(), Before + QStringList{Line});
}

// Each port an Init names has its file; the run goes on from one to the next.
void TConsoleLogTest::EachInitIsNotedWithWhereItLed() {
  const std::string Gone = FConfigHome->MapPort(7, FConfigHome->Root() + "/unplugged");
  FWindow->EditComPort->setText(QStringLiteral("7"));
  QTest::mouseClick(FWindow->ButtonComPort, Qt::LeftButton);
  const std::filesystem::path First = FWindow->Journal().Path();
  FWindow->EditComPort->setText(QStringLiteral("2"));
  OpenPortTwo();
  const std::filesystem::path Second = FWindow->Journal().Path();
  QVERIFY(QString::fromStdString(First.filename().string()).startsWith(QStringLiteral("kesmar-console_COM7_")));
  QVERIFY(QString::fromStdString(Second.filename().string()).startsWith(QStringLiteral("kesmar-console_COM2_")));
  const QString Version = QStringLiteral("# kesmar-console " KESMAR_VERSION);

  const QStringList Entries = JournalEntries(First);
  QCOMPARE(Entries.size(), 4);
  QCOMPARE(Entries[0], Version);
  QCOMPARE(Entries[1], QStringLiteral("100 : Не удалось открыть COM порт"));
  const QString Failed =
      QStringLiteral("# Init COM7: %1 (leads nowhere), not opened: ").arg(QString::fromStdString(Gone));
  QVERIFY2(Entries[2].startsWith(Failed) && Entries[2].size() > Failed.size() + 10, qPrintable(Entries[2]));
  QCOMPARE(Entries[3],
           QStringLiteral("# the journal goes on in ") + QString::fromStdString(Second.filename().string()));

  const QStringList Next = JournalEntries(Second);
  QCOMPARE(Next.size(), 3);
  QCOMPARE(Next[0], Version);
  QCOMPARE(Next[1], QStringLiteral("# the journal goes on from ") + QString::fromStdString(First.filename().string()));
  const std::string Device = std::filesystem::canonical(FDevice->SlavePath()).string();
  QCOMPARE(Next[2],
           QStringLiteral("# Init COM2: %1 -> %2, opened")
               .arg(QString::fromStdString(FConfigHome->PortsDirectory() + "/com2"), QString::fromStdString(Device)));
}

void TConsoleLogTest::LinesFromTheDriversThreadKeepTheirOrder() {
  constexpr int kLines = 3000;
  OpenPortTwo();
  QStringList Expected = LogLines();
  const qsizetype Before = Expected.size();
  for (int Line = 0; Line < kLines; ++Line) Expected << QStringLiteral("2 : line %1").arg(Line);
  std::thread Driver([this] {
    for (int Line = 0; Line < kLines; ++Line) FWindow->DispenserMessage(2, "line " + std::to_string(Line));
  });
  // Part of them shown while the rest still come.
  QTRY_VERIFY(LogLines().size() > Before);
  Driver.join();
  // A line reported on the window's own thread comes after those that wait.
  FWindow->DispenserMessage(209, "->STATUS");
  Expected << QStringLiteral("209 : ->STATUS");
  QCOMPARE(LogLines(), Expected);
  QCoreApplication::processEvents();
  QCOMPARE(LogLines(), Expected);
  QCOMPARE(LogLinesOnly(JournalEntries(FWindow->Journal().Path())), Expected);
}

void TConsoleLogTest::UnwritableJournalStopsNothing_data() {
  QTest::addColumn<QString>("Blocker");  // what stands where the journal's folder would go
  QTest::newRow("folder is a file") << QStringLiteral("file");
  QTest::newRow("folder without write permission") << QStringLiteral("locked folder");
}

void TConsoleLogTest::UnwritableJournalStopsNothing() {
  QFETCH(QString, Blocker);
  if (Blocker == QStringLiteral("locked folder") && ::geteuid() == 0)
    QSKIP("root writes into any folder; the unprivileged run checks this");
  DropWindow();
  const std::filesystem::path Journal = JournalFolder();
  std::filesystem::remove_all(Journal);
  if (Blocker == QStringLiteral("file")) {
    std::ofstream(Journal) << "not a folder\n";
  } else {
    std::filesystem::create_directory(Journal);
    std::filesystem::permissions(Journal, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  TStderrCapture Stderr;
  MakeWindow();
  // Said in the status line too, and marked there after the next commands.
  QTRY_VERIFY2(FWindow->StatusLine->text().startsWith(QStringLiteral("Journal stopped: ")),
               qPrintable(FWindow->StatusLine->text()));
  OpenPortTwo();
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  QTest::mouseClick(FWindow->ButtonPurge, Qt::LeftButton);
  QTRY_VERIFY2(FWindow->StatusLine->FullText().startsWith(QStringLiteral("No journal · COM2")),
               qPrintable(FWindow->StatusLine->FullText()));

  QCOMPARE(LogLines().size(), 12);
  QCOMPARE(LogLines().at(6), QStringLiteral("218 : ->PURGE"));
  QVERIFY(!FWindow->Journal().Writing());
  const QString Said = Stderr.Text();
  QCOMPARE(Said.count(QStringLiteral("kesmar-console: the journal stopped: ")), 1);
  QVERIFY2(Said.contains(QString::fromStdString(Journal.string())), qPrintable(Said));
  std::filesystem::permissions(Journal, std::filesystem::perms::owner_all);
}

void TConsoleLogTest::JournalMenu() {
  QCOMPARE(FWindow->MainMenu1->actions().indexOf(FWindow->Journal1->menuAction()), 1);
  QCOMPARE(FWindow->Journal1->title(), QStringLiteral("Журнал"));
  QCOMPARE(FWindow->Journal1->actions(), (QList<QAction*>{FWindow->OpenJournalFolder, FWindow->SaveLogAs}));
  QCOMPARE(FWindow->OpenJournalFolder->text(), QStringLiteral("Открыть папку журнала"));
  QCOMPARE(FWindow->SaveLogAs->text(), QStringLiteral("Сохранить журнал как…"));
  for (QAction* Item : FWindow->Journal1->actions()) QVERIFY(Item->shortcut().isEmpty());

  // The folder goes to xdg-open, which the desktop's file manager opens it with.
  const QTemporaryDir Bin;
  const QString Said = Bin.filePath(QStringLiteral("said"));
  WriteProgram(Bin.filePath(QStringLiteral("xdg-open")), QStringLiteral("printf '%s' \"$1\" > '%1'").arg(Said));
  const QByteArray Path = qgetenv("PATH");
  qputenv("PATH", Bin.path().toLocal8Bit() + ':' + Path);
  FWindow->OpenJournalFolder->trigger();
  qputenv("PATH", Path);
  QTRY_COMPARE(ReadFile(Said), QString::fromStdString(JournalFolder().string()));
  QCOMPARE(LogLines(), QStringList());
}

void TConsoleLogTest::JournalFolderThatDoesNotOpenShowsItsPathAndWhy_data() {
  QTest::addColumn<QString>("Opener");  // xdg-open's script; empty: there is none
  QTest::addColumn<QString>("Why");
  QTest::newRow("no xdg-open")
      << QString() << QStringLiteral("No program that opens folders was found (xdg-open, from the xdg-utils package).");
  QTest::newRow("no file manager")
      << QStringLiteral("echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3")
      << QStringLiteral("xdg-open could not open it: xdg-open: no method available for opening '%1'");
  QTest::newRow("a silent failure") << QStringLiteral("exit 4")
                                    << QStringLiteral("xdg-open could not open it: exit status 4");
}

void TConsoleLogTest::JournalFolderThatDoesNotOpenShowsItsPathAndWhy() {
  QFETCH(QString, Opener);
  QFETCH(QString, Why);
  // Only this folder on the search path: no other program opens folders.
  const QTemporaryDir Bin;
  if (!Opener.isEmpty()) WriteProgram(Bin.filePath(QStringLiteral("xdg-open")), Opener);
  const QByteArray Path = qgetenv("PATH");
  qputenv("PATH", Bin.path().toLocal8Bit());
  FWindow->OpenJournalFolder->trigger();
  qputenv("PATH", Path);
  QMessageBox* Box = nullptr;
  QTRY_VERIFY((Box = FWindow->findChild<QMessageBox*>(QStringLiteral("CopyableText"))) && Box->isVisible());
  const QString Folder = QString::fromStdString(JournalFolder().string());
  QCOMPARE(Box->text(), Folder + QStringLiteral("\n\n") + (Why.contains(QStringLiteral("%1")) ? Why.arg(Folder) : Why));
  QVERIFY(Box->textInteractionFlags() & Qt::TextSelectableByMouse);
  Box->button(QMessageBox::Ok)->click();
}

void TConsoleLogTest::SaveLogAsWritesTheLogAsShown() {
  QTest::keyClicks(FWindow->MemoMessages, QStringLiteral("typed"));
  FWindow->DispenserMessage(100, "Не задан номер COM порта");
  OpenPortTwo();
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  const QString Path = QString::fromStdString(FConfigHome->Root()) + QStringLiteral("/saved log.txt");

  AnswerFileDialog(QString());  // the operator changes their mind
  FWindow->SaveLogAs->trigger();
  QVERIFY(!QFile::exists(Path));

  AnswerFileDialog(Path);
  FWindow->SaveLogAs->trigger();
  QFile Saved(Path);
  QVERIFY(Saved.open(QIODevice::ReadOnly));
  QCOMPARE(QString::fromUtf8(Saved.readAll()), FWindow->MemoMessages->toPlainText() + QLatin1Char('\n'));
  QCOMPARE(LogLines().size(), 8);
}

void TConsoleLogTest::SaveLogAsThatFailsSaysWhy() {
  const QString Path = QString::fromStdString(FConfigHome->Root()) + QStringLiteral("/no such folder/log.txt");
  TBoxCatcher Boxes;
  AnswerFileDialog(Path);
  FWindow->SaveLogAs->trigger();
  QTRY_COMPARE(Boxes.Boxes().size(), size_t(1));
  // The dialog may name the folder by its real path (/tmp a link, say).
  const QString& Text = Boxes.Boxes().front().Text;
  QVERIFY2(Text.startsWith(QStringLiteral("Could not save the log to ")) &&
               Text.contains(QStringLiteral("/no such folder/log.txt: ")),
           qPrintable(Text));
}

// A console ended by kill -9 in the middle of its commands: its journal
// holds every line its window had shown, in order, and its port opens again.
void TConsoleLogTest::KilledConsoleLeavesEveryShownLineInItsJournal() {
  DropWindow();
  std::filesystem::remove_all(JournalFolder());
  int Pipe[2];
  QCOMPARE(::pipe(Pipe), 0);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
  char Program[] = KESMAR_CONSOLE_CHILD;
  char* Argv[] = {Program, nullptr};
  pid_t Child = 0;
  QCOMPARE(posix_spawn(&Child, Program, &Actions, nullptr, Argv, environ), 0);
  posix_spawn_file_actions_destroy(&Actions);
  ::close(Pipe[1]);

  // The child prints each line as its window shows it.
  constexpr int kShownBeforeKill = 40;
  QStringList Shown;
  std::string Pending;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Shown.size() < kShownBeforeKill && std::chrono::steady_clock::now() < Deadline) {
    pollfd Ready{Pipe[0], POLLIN, 0};
    if (::poll(&Ready, 1, 100) <= 0) continue;
    char Bytes[4096];
    const ssize_t Count = ::read(Pipe[0], Bytes, sizeof Bytes);
    if (Count <= 0) break;
    Pending.append(Bytes, static_cast<size_t>(Count));
    for (size_t End; (End = Pending.find('\n')) != std::string::npos; Pending.erase(0, End + 1))
      Shown << QString::fromStdString(Pending.substr(0, End));
  }
  ::kill(Child, SIGKILL);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  ::close(Pipe[0]);
  QVERIFY2(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL, "the console ended before it was killed");
  QVERIFY2(Shown.size() >= kShownBeforeKill, qPrintable(Shown.join(QLatin1Char('\n'))));

  std::vector<std::filesystem::path> Journals;
  for (const auto& Entry : std::filesystem::directory_iterator(JournalFolder())) Journals.push_back(Entry.path());
  QCOMPARE(Journals.size(), size_t(1));
  const QStringList Kept = LogLinesOnly(JournalEntries(Journals.front()));
  QVERIFY2(Kept.size() >= Shown.size(),
           qPrintable(QStringLiteral("%1 kept, %2 shown").arg(Kept.size()).arg(Shown.size())));
  QCOMPARE(Kept.mid(0, Shown.size()), Shown);

  // The killed console never closed its port: the next one opens it all the
  // same (for an ordinary user the exclusive flag it left must not stay).
  // The virtual dispenser clears that flag once it has seen the host go.
  QVERIFY(FDevice->WaitUntilHostsGone(1, std::chrono::seconds(10)));
  MakeWindow();
  OpenPortTwo();
}

QTEST_MAIN(TConsoleLogTest)
#include "ConsoleLogTest.moc"
