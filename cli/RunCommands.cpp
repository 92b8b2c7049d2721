/*
 * Opens one port and runs the plan's commands on it in order, sending results to the chosen output
 * and diagnostics to Err. The session reports back through callbacks: log lines go to the output,
 * and waits go to the wait line when standard error is a terminal. Each command's outcome is
 * merged into the exit status, and the loop ends early on an interrupt, a lost device, or a
 * failure without KeepGoing. The interrupt watch is declared after the session it calls into, so
 * it is destroyed first.
 */
#include "RunCommands.h"

#include <optional>
#include <ostream>

#include "ComPortName.h"
#include "CommandOutput.h"
#include "CommandSeries.h"
#include "ExitStatus.h"
#include "Interrupt.h"
#include "Journal.h"
#include "ProgramName.h"
#include "SessionTexts.h"
#include "Terminal.h"
#include "Translate.h"
#include "WaitLine.h"

namespace {

std::string NotRun(size_t Count) {
  const std::string Number = std::to_string(Count);
  return Count == 1 ? Tr("{1} command not run", {Number}) : Tr("{1} commands not run", {Number});
}

}  // namespace

int RunCommands(const TCommandsPlan& Plan, std::ostream& Out, std::ostream& Err) {
  TJournal Journal(TJournal::DefaultFolder(), kProgramName, [&Err](const std::string& Why) {
    Err << Tr("{1}: the journal stopped: {2}", {kProgramName, Why}) << std::endl;
  });
  Journal.Note(kProgramVersion);
  Journal.UsePort(Plan.Port);
  if (Journal.Writing()) Err << Tr("{1}: journal {2}", {kProgramName, Journal.Path().string()}) << std::endl;
  const std::unique_ptr<TCommandOutput> Output = Plan.Json ? MakeJsonOutput(Out) : MakeTextOutput(Out);
  const std::string Com = ComPortLabel(Plan.Port);
  // A terminal sees the long waits for a reply; a file or a pipe only the lines.
  std::optional<TWaitLine> Waits;
  if (ErrorIsTerminal()) Waits.emplace(Err, Com);
  // Declared after the journal, the output and the wait line that it uses, so that it is destroyed
  // before them.
  TPortSession Session(Plan.Port, &Journal, [&Output, &Waits](const TLogReport& Report) {
    // The wait line has no line end of its own; without clearing it, the report could land on the
    // same row.
    if (Waits) Waits->Clear();
    Output->Line(Report);
  });
  std::string Running;  // the command word that runs
  if (Waits) Session.SetWaitSink([&Waits, &Running](const TWaitReport& Report) { Waits->Follow(Running, Report); });

  if (!Session.Open()) {
    const std::string Reason = Session.WhyNotOpened();
    Output->PortNotOpened(Plan.Port, Reason);
    Err << Tr("{1}: {2} cannot be opened: {3}", {kProgramName, Com, Reason}) << std::endl;
    return ExitStatus::kPortNotOpened;
  }
  // Ctrl+C cuts the command that runs short.
  const TInterruptWatch Interrupts([&Session] { Session.Driver().RequestStop(); });
  TCommandSeries Series(Session);
  int Status = ExitStatus::kGood;
  for (size_t i = 0; i < Plan.Commands.size(); ++i) {
    // Checked before each command starts, so command i counts as not run: with five commands and
    // an interrupt seen at i = 2, three are reported.
    if (InterruptRequested()) {
      Err << Tr("{1}: interrupted; {2}", {kProgramName, NotRun(Plan.Commands.size() - i)}) << std::endl;
      return ExitStatus::kInterrupted;
    }
    // Set before Run, because the wait sink reads it while the command is waiting.
    Running = Plan.Commands[i].Text();
    const TCommandRecord Record = Series.Run(Plan.Commands[i]);
    if (Waits) Waits->Clear();
    Output->Command(Plan.Port, Record);
    if (!Record.Failure.empty())
      Err << kProgramName << ": " << Com << " " << Record.Word.Text() << ": " << Record.Failure << std::endl;
    // Gathered over the whole run, not taken from the last command alone.
    Status = Graver(Status, ExitStatusOf(Record.Outcome));
    const size_t Left = Plan.Commands.size() - i - 1;
    // Every later command would fail at once the same way, even with --keep-going.
    if (Session.DeviceGone()) {
      Session.CloseGone(Session.WhyGone(true));
      Err << Tr("{1}: {2} is gone (the port hung up or its device went away)", {kProgramName, Com})
          << (Left > 0 ? "; " + NotRun(Left) : "") << std::endl;
      return ExitStatus::kExchangeFailed;
    }
    // A stopped command is no failure here: the loop goes on to the interrupt check at its top,
    // which reports the commands left.
    const bool Failed = Record.Outcome != TOutcome::Good && Record.Outcome != TOutcome::Stopped;
    // After the last command there is nothing to hold back, so a failure there shows only in the
    // status.
    if (Failed && !Plan.KeepGoing && Left > 0) {
      Err << Tr("{1}: {2} stopped after \"{3}\": {4}; {5} (--keep-going runs them)",
                {kProgramName, Com, Record.Word.Text(), CommandEndText(Record.End), NotRun(Left)})
          << std::endl;
      break;
    }
  }
  // Catches a Ctrl+C during the last command, after which the check at the loop's top no longer
  // runs.
  return InterruptRequested() ? ExitStatus::kInterrupted : Status;
}
