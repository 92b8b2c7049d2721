#include "BurnIn.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

#include "BurnInSummary.h"
#include "ExitStatus.h"
#include "Interrupt.h"
#include "Journal.h"
#include "PortProblem.h"
#include "PortSession.h"
#include "PortTally.h"
#include "ProgramName.h"
#include "ProgressView.h"
#include "StatusLine.h"
#include "Terminal.h"

namespace {

using TSteady = std::chrono::steady_clock;

// How often the port threads' progress is looked at; on a terminal it is
// redrawn this often.
constexpr std::chrono::milliseconds kTick(250);

struct TPortRun {
  explicit TPortRun(unsigned Port, std::filesystem::path Folder, std::ostream& Err)
      : Tally(Port), Journal(std::move(Folder), [Port, &Err](const std::string& Why) {
          Err << kProgramName << ": the journal of COM" << Port << " stopped: " << Why << std::endl;
        }) {
    Tally.SetJournal(Journal.Path().string());
  }
  TPortTally Tally;
  TJournal Journal;
  std::thread Thread;
};

class TBurnIn {
 public:
  TBurnIn(const TBurnInPlan& Plan, std::ostream& Err) : FPlan(Plan), FStart(TSteady::now()) {
    if (Plan.Duration) FDeadline = FStart + *Plan.Duration;
    const std::filesystem::path Folder = TJournal::DefaultFolder() / "burn-in";
    for (unsigned Port : Plan.Ports) {
      FPorts.push_back(std::make_unique<TPortRun>(Port, Folder / ("com" + std::to_string(Port)), Err));
      FPorts.back()->Journal.Note(kProgramVersion);
    }
  }

  void Start() {
    for (auto& Port : FPorts) Port->Thread = std::thread([this, &Port = *Port] { Run(Port); });
  }

  // Waits for every port, looking at their progress meanwhile.
  void Watch(TProgressView& View) {
    bool Told = false;
    std::unique_lock Lock(FLock);
    while (FRunning > 0) {
      FFinished.wait_for(Lock, kTick);
      Lock.unlock();
      if (InterruptRequested() && !Told) {
        View.Say(std::string(kProgramName) + ": stopping after the exchanges that run (Ctrl+C again ends at once)");
        Told = true;
      }
      View.Update(Progress(), Elapsed());
      Lock.lock();
    }
    Lock.unlock();
    for (auto& Port : FPorts) Port->Thread.join();
    View.Finish(Progress(), Elapsed());
  }

  std::vector<TPortSummary> Summaries() const {
    std::vector<TPortSummary> All;
    for (const auto& Port : FPorts) All.push_back(Port->Tally.Summary());
    return All;
  }

  TSteady::duration Elapsed() const { return TSteady::now() - FStart; }

 private:
  bool StopNow() const { return InterruptRequested() || (FDeadline && TSteady::now() >= *FDeadline); }

  // A pause between two commands, cut short by Ctrl+C or the end of the time.
  void Pause() const {
    const auto End = TSteady::now() + FPlan.Pause;
    while (!StopNow() && TSteady::now() < End) std::this_thread::sleep_for(std::min<TSteady::duration>(End - TSteady::now(), kTick));
  }

  void Run(TPortRun& Port) {
    RunCycles(Port);
    std::lock_guard Lock(FLock);
    --FRunning;
    FFinished.notify_all();
  }

  void RunCycles(TPortRun& Port) {
    const unsigned Number = Port.Tally.Progress().Port;
    std::string Command;  // outlives the session, whose driver reports waits with it
    TPortSession Session(Number, &Port.Journal, {});
    if (!Session.Open()) {
      const std::string Reason = WhyPortWillNotOpen(Number);
      Port.Journal.Note(Reason);
      Port.Tally.NotOpened(Reason);
      return;
    }
    Port.Tally.Opened();
    // The progress line names the step of the exchange and, in a long wait,
    // the attempt and the time left, as the window's status line does.
    Session.Driver().OnWait = [&Port, &Command](const TWaitReport& Report) {
      Port.Tally.Step(Command + ": " + StepText(Report));
    };
    bool First = true;
    for (uint64_t Cycle = 1; !FPlan.Cycles || Cycle <= *FPlan.Cycles; ++Cycle) {
      Port.Tally.CycleStarted(Cycle);
      for (const TCommandWord& Word : FPlan.Sequence) {
        if (!First) Pause();
        First = false;
        if (StopNow()) {
          Port.Tally.Finished();
          return;
        }
        Command = Word.Text();
        Port.Tally.Step(Command);
        Port.Tally.Add(Session.Run(Word));
      }
      Port.Tally.CycleDone();
    }
    Port.Tally.Finished();
  }

  std::vector<TPortProgress> Progress() const {
    std::vector<TPortProgress> All;
    for (const auto& Port : FPorts) All.push_back(Port->Tally.Progress());
    return All;
  }

  const TBurnInPlan& FPlan;
  const TSteady::time_point FStart;
  std::optional<TSteady::time_point> FDeadline;
  std::vector<std::unique_ptr<TPortRun>> FPorts;
  std::mutex FLock;
  std::condition_variable FFinished;
  size_t FRunning = FPlan.Ports.size();
};

int ExitStatusOf(const std::vector<TPortSummary>& Ports) {
  int Status = ExitStatus::kGood;
  for (const TPortSummary& Port : Ports) {
    if (!Port.Opened) Status = Graver(Status, ExitStatus::kPortNotOpened);
    for (const auto& [Outcome, Count] : Port.Failed) Status = Graver(Status, ExitStatusOf(Outcome));
  }
  return InterruptRequested() ? ExitStatus::kInterrupted : Status;
}

}  // namespace

int RunBurnIn(const TBurnInPlan& Plan, std::ostream& Out, std::ostream& Err) {
  TBurnIn BurnIn(Plan, Err);
  TProgressView View(Err, Plan, ErrorIsTerminal(), ColourWanted());
  BurnIn.Start();
  BurnIn.Watch(View);
  const std::vector<TPortSummary> Ports = BurnIn.Summaries();
  const TBurnInReport Report{Plan, Ports, BurnIn.Elapsed(), InterruptRequested()};
  if (Plan.Json)
    PrintBurnInJson(Report, Out);
  else
    PrintBurnInTable(Report, Out);
  return ExitStatusOf(Ports);
}
