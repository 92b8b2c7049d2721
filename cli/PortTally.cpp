/*
 * Keeps the running figures of one burn-in port in two records, FProgress for the live line and
 * FSummary for the final report. One mutex guards both, together with the causes and the times,
 * and readers get copies taken under it. The state becomes Running on Opened, NotOpened or Gone
 * while the device is missing, and Done from Running alone. Causes and quantiles are filled in
 * when Summary is called.
 */
#include "PortTally.h"

TPortTally::TPortTally(unsigned Port) {
  FProgress.Port = Port;
  FSummary.Port = Port;
}

void TPortTally::Opened() {
  std::lock_guard Lock(FLock);
  FProgress.State = TPortProgress::TState::Running;
  FSummary.Opened = true;
  // A port may open after a failed first try: the old reason goes, but the outage already counted
  // stays.
  FSummary.NotOpenedReason.clear();
}

void TPortTally::NotOpened(const std::string& Reason) {
  std::lock_guard Lock(FLock);
  FProgress.State = TPortProgress::TState::NotOpened;
  FProgress.Step = Reason;
  FSummary.NotOpenedReason = Reason;
  ++FSummary.Outages;
}

void TPortTally::DeviceGone(const std::string& Since) {
  std::lock_guard Lock(FLock);
  FProgress.State = TPortProgress::TState::Gone;
  FProgress.Step = Since;
  ++FSummary.Outages;
}

void TPortTally::OpenFailed() {
  std::lock_guard Lock(FLock);
  ++FSummary.FailedOpens;
}

void TPortTally::OutageOver(std::chrono::steady_clock::duration Lost) {
  std::lock_guard Lock(FLock);
  // Adds up over outages, in seconds: 1500 ms adds 1.5. The outage itself was counted when it
  // began.
  FSummary.SecondsLost += std::chrono::duration<double>(Lost).count();
}

void TPortTally::CycleStarted(uint64_t Cycle) {
  std::lock_guard Lock(FLock);
  FProgress.Cycle = Cycle;
}

void TPortTally::CycleDone() {
  std::lock_guard Lock(FLock);
  FSummary.CyclesDone = ++FProgress.CyclesDone;
}

void TPortTally::Step(const std::string& Text) {
  std::lock_guard Lock(FLock);
  // While the port looks for its device, its line says so and since when.
  if (FProgress.State == TPortProgress::TState::Gone || FProgress.State == TPortProgress::TState::NotOpened) return;
  FProgress.Step = Text;
}

void TPortTally::Add(const TCommandRecord& Record) {
  // Cut short before its reply came, it tells nothing of the device.
  if (Record.Outcome == TOutcome::Stopped) return;
  std::lock_guard Lock(FLock);
  ++FSummary.Commands;
  if (Record.Outcome == TOutcome::Good) {
    ++FSummary.Succeeded;
    ++FProgress.Succeeded;
  } else {
    ++FSummary.Failed[Record.Outcome];
    ++FProgress.Failed;
  }
  // Code 0 means no cause. The first 111 creates an entry with a count of 1; the next makes it 2
  // and replaces the text with its own.
  if (Record.CauseCode != 0) {
    TCauseCount& Cause = FCauses[Record.CauseCode];
    Cause.Code = Record.CauseCode;
    Cause.Text = Record.CauseText;
    ++Cause.Count;
  }
  // Added whatever the outcome, so notes asked of a failed command count too.
  FSummary.NotesAsked += Record.Word.NotesAsked();
  if (FiguresMeaningless(Record.Fields)) {
    ++FSummary.MeaninglessReplies;
  } else {
    FSummary.Dispensed += SumOf(Record.Fields, TFigureRole::Dispensed);
    FSummary.Rejected += SumOf(Record.Fields, TFigureRole::Rejected);
  }
  FTimes.Add(Record.Milliseconds);
}

void TPortTally::Finished() {
  std::lock_guard Lock(FLock);
  // A port without its device keeps saying so.
  if (FProgress.State != TPortProgress::TState::Running) return;
  FProgress.State = TPortProgress::TState::Done;
  FProgress.Step.clear();
}

void TPortTally::SetJournal(const std::string& Path) {
  std::lock_guard Lock(FLock);
  FSummary.Journal = Path;
}

void TPortTally::JournalStopped(const std::string& Why) {
  std::lock_guard Lock(FLock);
  FSummary.JournalStopped = Why;
}

TPortProgress TPortTally::Progress() const {
  std::lock_guard Lock(FLock);
  return FProgress;
}

TPortSummary TPortTally::Summary() const {
  std::lock_guard Lock(FLock);
  TPortSummary Summary = FSummary;
  // The causes go into the copy, since adding them to FSummary would list them again at each call;
  // the map yields them in order of code.
  for (const auto& [Code, Cause] : FCauses) Summary.Causes.push_back(Cause);
  Summary.MedianMs = FTimes.Quantile(0.5);
  Summary.P99Ms = FTimes.Quantile(0.99);
  return Summary;
}
