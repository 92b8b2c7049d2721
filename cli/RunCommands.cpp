#include "RunCommands.h"

#include <ostream>

#include "CommandOutput.h"
#include "ExitStatus.h"
#include "Interrupt.h"
#include "Journal.h"
#include "JudgedCommand.h"
#include "ProgramName.h"

namespace {

std::string NotRun(size_t Count) {
  return std::to_string(Count) + (Count == 1 ? " command" : " commands") + " not run";
}

}  // namespace

int RunCommands(const TCommandsPlan& Plan, std::ostream& Out, std::ostream& Err) {
  TJournal Journal(TJournal::DefaultFolder(), kProgramName, [&Err](const std::string& Why) {
    Err << kProgramName << ": the journal stopped: " << Why << std::endl;
  });
  Journal.Note(kProgramVersion);
  Journal.UsePort(Plan.Port);
  if (Journal.Writing()) Err << kProgramName << ": journal " << Journal.Path().string() << std::endl;
  const std::unique_ptr<TCommandOutput> Output = Plan.Json ? MakeJsonOutput(Out) : MakeTextOutput(Out);
  TPortSession Session(Plan.Port, &Journal, TInitNotes::RouteFirst,
                       [&Output](const TLogReport& Report) { Output->Line(Report); });
  const std::string Com = "COM" + std::to_string(Plan.Port);

  if (!Session.Open()) {
    const std::string Reason = Session.WhyNotOpened();
    Output->PortNotOpened(Plan.Port, Reason);
    Err << kProgramName << ": " << Com << " cannot be opened: " << Reason << std::endl;
    return ExitStatus::kPortNotOpened;
  }
  // Ctrl+C cuts the command that runs short.
  const TInterruptWatch Interrupts([&Session] { Session.Driver().RequestStop(); });
  int Status = ExitStatus::kGood;
  for (size_t i = 0; i < Plan.Commands.size(); ++i) {
    if (InterruptRequested()) {
      Err << kProgramName << ": interrupted; " << NotRun(Plan.Commands.size() - i) << std::endl;
      return ExitStatus::kInterrupted;
    }
    const TCommandRecord Record = RunJudged(Session, Plan.Commands[i]);
    Output->Command(Plan.Port, Record);
    if (!Record.Failure.empty())
      Err << kProgramName << ": " << Com << " " << Record.Word.Text() << ": " << Record.Failure << std::endl;
    Status = Graver(Status, ExitStatusOf(Record.Outcome));
    const size_t Left = Plan.Commands.size() - i - 1;
    // Every later command would fail at once the same way, even with --keep-going.
    if (Session.DeviceGone()) {
      Journal.Note(Com + ": the device is gone");
      Err << kProgramName << ": " << Com << " is gone (the port hung up or its device went away)"
          << (Left > 0 ? "; " + NotRun(Left) : "") << std::endl;
      return ExitStatus::kExchangeFailed;
    }
    const bool Failed = Record.Outcome != TOutcome::Good && Record.Outcome != TOutcome::Stopped;
    if (Failed && !Plan.KeepGoing && Left > 0) {
      Err << kProgramName << ": " << Com << " stopped after \"" << Record.Word.Text()
          << "\": " << OutcomeDescription(Record.Outcome) << "; " << NotRun(Left) << " (--keep-going runs them)"
          << std::endl;
      break;
    }
  }
  return InterruptRequested() ? ExitStatus::kInterrupted : Status;
}
