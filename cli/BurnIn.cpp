#include "BurnIn.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>

#include "BurnInSummary.h"
#include "ComPortName.h"
#include "CommandSeries.h"
#include "ExitStatus.h"
#include "Interrupt.h"
#include "Journal.h"
#include "PortSession.h"
#include "PortTally.h"
#include "ProgramName.h"
#include "ProgressView.h"
#include "SessionTexts.h"
#include "Terminal.h"
#include "Translate.h"

namespace {

using TSteady = std::chrono::steady_clock;

// How often the port threads' progress is looked at; on a terminal it is
// redrawn this often.
constexpr std::chrono::milliseconds kTick(250);
// A port without its device looks for it this often, and no more: a device
// that is gone fails every command at once.
constexpr std::chrono::seconds kLookAgain(1);

struct TPortRun {
  explicit TPortRun(unsigned Port, std::filesystem::path Folder, std::ostream& Err)
      : Tally(Port),
        Journal(std::move(Folder), kProgramName,
                [this, Port, &Err](const std::string& Why) {
                  Tally.JournalStopped(Why);
                  Err << Tr("{1}: the journal of COM{2} stopped: {3}", {kProgramName, std::to_string(Port), Why})
                      << std::endl;
                }),
        Session(Port, &Journal, {}) {
    Journal.Note(kProgramVersion);
    Journal.UsePort(Port);
    Tally.SetJournal(Journal.Path().string());
  }
  std::string Name() const { return ComPortLabel(Session.Port()); }

  TPortTally Tally;
  TJournal Journal;
  std::string Command;  // outlives the session, whose driver reports waits with it
  TPortSession Session;
  TCommandSeries Series{Session};
  std::thread Thread;
  bool Active = true;  // runs its cycles, or still tries its first open (under TBurnIn::FLock)
};

class TBurnIn {
 public:
  TBurnIn(const TBurnInPlan& Plan, std::ostream& Err) : FPlan(Plan), FStart(TSteady::now()) {
    if (Plan.Duration) FDeadline = FStart + *Plan.Duration;
    // The files name their ports; the folder keeps a burn-in's apart from
    // the everyday journals.
    const std::filesystem::path Folder = TJournal::DefaultFolder() / "burn-in";
    for (unsigned Port : Plan.Ports) FPorts.push_back(std::make_unique<TPortRun>(Port, Folder, Err));
  }

  void Start() {
    for (auto& Port : FPorts) Port->Thread = std::thread([this, &Port = *Port] { Run(Port); });
  }

  // Waits for every port, looking at their progress meanwhile, and stops
  // them all when the time is up.
  void Watch(TProgressView& View) {
    bool Told = false;
    std::unique_lock Lock(FLock);
    while (FRunning > 0) {
      const TSteady::time_point Next = TSteady::now() + kTick;
      FChanged.wait_until(Lock, FDeadline && !FStopping ? std::min(Next, *FDeadline) : Next);
      if (FDeadline && TSteady::now() >= *FDeadline) StopLocked();
      Lock.unlock();
      if (InterruptRequested() && !Told) {
        View.Say(Tr("{1}: stopping every port now (Ctrl+C again ends at once)", {kProgramName}));
        Told = true;
      }
      View.Update(Progress(), Elapsed());
      Lock.lock();
    }
    Lock.unlock();
    for (auto& Port : FPorts) Port->Thread.join();
    View.Finish(Progress(), Elapsed());
  }

  // Ends every port's work at once, cutting short the exchanges that run:
  // Ctrl+C, or the end of the time. Safe from any thread.
  void Stop() {
    std::lock_guard Lock(FLock);
    StopLocked();
  }

  std::vector<TPortSummary> Summaries() const {
    std::vector<TPortSummary> All;
    for (const auto& Port : FPorts) All.push_back(Port->Tally.Summary());
    return All;
  }

  TSteady::duration Elapsed() const { return TSteady::now() - FStart; }

 private:
  void StopLocked() {
    if (FStopping) return;
    FStopping = true;
    for (auto& Port : FPorts) Port->Session.Driver().RequestStop();
    FChanged.notify_all();
  }

  bool StopNow() const { return FStopping || InterruptRequested() || (FDeadline && TSteady::now() >= *FDeadline); }

  // With a number of cycles, a port that never found its device stops
  // looking once no other port has cycles left to run.
  bool NoneActive() const { return FPlan.Cycles && FActive == 0; }

  // Waits until Until; false, and at once, when the work is to end instead
  // (or, for a port that never opened, when no other port runs).
  bool Idle(TSteady::time_point Until, bool WhileOthersRun = false) {
    std::unique_lock Lock(FLock);
    const auto Ending = [&] { return StopNow() || (WhileOthersRun && NoneActive()); };
    FChanged.wait_until(Lock, Until, Ending);
    return !Ending();
  }

  void SetActive(TPortRun& Port, bool Active) {
    std::lock_guard Lock(FLock);
    if (Port.Active == Active) return;
    Port.Active = Active;
    Active ? ++FActive : --FActive;
    FChanged.notify_all();
  }

  void Run(TPortRun& Port) {
    RunCycles(Port);
    Port.Tally.Finished();
    Port.Session.Close();
    SetActive(Port, false);
    std::lock_guard Lock(FLock);
    --FRunning;
    FChanged.notify_all();
  }

  void RunCycles(TPortRun& Port) {
    if (!OpenFirst(Port)) return;
    // The progress line names the step of the exchange and, in a long wait,
    // the attempt and the time left, as the window's status line does.
    Port.Session.SetWaitSink(
        [&Port](const TWaitReport& Report) { Port.Tally.Step(Port.Command + ": " + StepText(Report)); });
    bool First = true;
    for (uint64_t Cycle = 1; !FPlan.Cycles || Cycle <= *FPlan.Cycles; ++Cycle) {
      Port.Tally.CycleStarted(Cycle);
      for (const TCommandWord& Word : FPlan.Sequence) {
        if (!First) Idle(TSteady::now() + FPlan.Pause);
        First = false;
        if (StopNow()) return;
        Port.Command = Word.Text();
        Port.Tally.Step(Port.Command);
        Port.Tally.Add(Port.Series.Run(Word));
        if (Port.Session.DeviceGone() && !FindAgain(Port)) return;
      }
      Port.Tally.CycleDone();
    }
  }

  bool OpenFirst(TPortRun& Port) {
    if (Port.Session.Open()) {
      Port.Tally.Opened();
      return true;
    }
    const std::string Reason = Port.Session.WhyNotOpened();
    Port.Tally.NotOpened(Reason);
    SetActive(Port, false);
    if (!LookAgain(Port, true)) return false;
    SetActive(Port, true);
    return true;
  }

  // The device has gone from the open port: one line in the journal, then
  // a look for it every second until it is back or the work ends.
  bool FindAgain(TPortRun& Port) {
    Port.Session.CloseGone(Port.Session.WhyGone(true));
    const auto Since = std::chrono::duration_cast<std::chrono::seconds>(Elapsed());
    Port.Tally.DeviceGone(Tr("{1}, looking for it every second", {ClockText(Since)}));
    return LookAgain(Port);
  }

  // True once the port opens again; false when the work ends first.
  bool LookAgain(TPortRun& Port, bool WhileOthersRun = false) {
    const TSteady::time_point Since = TSteady::now();
    bool Found = false;
    while (!Found && Idle(TSteady::now() + kLookAgain, WhileOthersRun)) {
      Found = Port.Session.Reopen();
      if (!Found) Port.Tally.OpenFailed();
    }
    const TSteady::duration Lost = TSteady::now() - Since;
    Port.Tally.OutageOver(Lost);
    if (!Found) return false;
    Port.Series.Reopened();
    Port.Journal.Note(
        Tr("{1} is back after {2}", {Port.Name(), ClockText(std::chrono::duration_cast<std::chrono::seconds>(Lost))}));
    Port.Tally.Opened();
    return true;
  }

  std::vector<TPortProgress> Progress() const {
    std::vector<TPortProgress> All;
    for (const auto& Port : FPorts) {
      All.push_back(Port->Tally.Progress());
      TPortProgress::TState& State = All.back().State;
      if (FStopping && State != TPortProgress::TState::Done && State != TPortProgress::TState::NotOpened)
        State = TPortProgress::TState::Stopping;
    }
    return All;
  }

  const TBurnInPlan& FPlan;
  const TSteady::time_point FStart;
  std::optional<TSteady::time_point> FDeadline;
  std::vector<std::unique_ptr<TPortRun>> FPorts;
  std::mutex FLock;
  std::condition_variable FChanged;  // a port ended, became active or idle, or the work is to stop
  size_t FRunning = FPlan.Ports.size();
  size_t FActive = FPlan.Ports.size();
  std::atomic<bool> FStopping{false};
};

int ExitStatusOf(const std::vector<TPortSummary>& Ports) {
  int Status = ExitStatus::kGood;
  for (const TPortSummary& Port : Ports) {
    if (!Port.Opened) Status = Graver(Status, ExitStatus::kPortNotOpened);
    if (Port.Outages > 0 || Port.CutShort()) Status = Graver(Status, ExitStatus::kExchangeFailed);
    for (const auto& [Outcome, Count] : Port.Failed) Status = Graver(Status, ExitStatusOf(Outcome));
    if (!Port.JournalStopped.empty()) Status = Graver(Status, ExitStatus::kJournalStopped);
  }
  return InterruptRequested() ? ExitStatus::kInterrupted : Status;
}

}  // namespace

int RunBurnIn(const TBurnInPlan& Plan, std::ostream& Out, std::ostream& Err) {
  TBurnIn BurnIn(Plan, Err);
  TProgressView View(Err, Plan, ErrorTakesControlSequences(), ColourWanted());
  // Once only: at the end, or on a second Ctrl+C with what there is by then.
  std::timed_mutex Printing;
  bool Printed = false;
  const auto PrintSummary = [&] {
    if (std::exchange(Printed, true)) return;
    const TBurnInReport Report{Plan, BurnIn.Summaries(), BurnIn.Elapsed(), InterruptName()};
    if (Plan.Json)
      PrintBurnInJson(Report, Out);
    else
      PrintBurnInTable(Report, Out);
  };
  // A second Ctrl+C waits a moment for a summary already being printed, but
  // not for a reader that has stopped reading it.
  const auto PrintAtOnce = [&] {
    const std::unique_lock Lock(Printing, std::chrono::seconds(1));
    if (Lock.owns_lock()) PrintSummary();
  };
  {
    const TInterruptWatch Interrupts([&BurnIn] { BurnIn.Stop(); }, PrintAtOnce);
    BurnIn.Start();
    BurnIn.Watch(View);
    const std::lock_guard Lock(Printing);
    PrintSummary();
  }
  return ExitStatusOf(BurnIn.Summaries());
}
