/*
 * Keeps the port's line, the latest notice and the running command side by side, and picks one
 * each time the text is asked for: the command first, then a plain notice, then a failed command's
 * end or the port. The setters only record what happened and take no lock, so callers on several
 * threads must serialize their calls.
 */
#include "StatusLine.h"

#include "ComPortName.h"

std::string TStatusLine::Text() const {
  if (FCommand && FGoneDuringCommand) return OutcomeText(*FCommand, TCommandOutcome::DeviceGone);
  if (FCommand) return FStep ? *FCommand + ": " + StepText(*FStep) : Tr("{1}: starting", {*FCommand});
  // A notice is a message of its own; a failed command's end stands where
  // the port stands, and so keeps the journal's mark in front.
  if (FNotice && !FNoticeIsOutcome) return *FNotice;
  const std::string& Shown = FNotice ? *FNotice : FPort;
  return FJournalStopped ? Tr("No journal · {1}", {Shown}) : Shown;
}

void TStatusLine::PortOpened(unsigned PortNumber, const std::string& Device) {
  // Kept apart from FPort so that PortGone can still name the port.
  FPortOpened = Device.empty() ? Tr("{1} open", {ComPortLabel(PortNumber)}) : ComPortLabel(PortNumber) + " → " + Device;
  FPort = FPortOpened;
}

void TStatusLine::PortFailed(const std::string& Why) { FPort = Tr("Init failed: {1}", {Why}); }

void TStatusLine::PortGone() {
  FPort = Tr("{1}: the device is gone; plug it back in and press Init", {FPortOpened});
  // While a command runs, Text shows the loss in place of its step; FPort's new line waits until
  // the command has ended.
  FGoneDuringCommand = FCommand.has_value();
  // The port's line says it and what to do: it replaces the command's end.
  if (FNoticeIsOutcome) FNotice.reset();
  FNoticeIsOutcome = false;
}

void TStatusLine::Notice(const std::string& Text) {
  FNotice = Text;
  FNoticeIsOutcome = false;
}

void TStatusLine::JournalStopped(const std::string& Why) {
  Notice(JournalStoppedText(Why));
  // Outlasts the notice, which the next CommandStarted clears.
  FJournalStopped = true;
}

void TStatusLine::CommandStarted(const std::string& Command) {
  FCommand = Command;
  FStep.reset();
  FNotice.reset();
  FNoticeIsOutcome = false;
  FGoneDuringCommand = false;
}

void TStatusLine::CommandStep(const TWaitReport& Report) { FStep = Report; }

void TStatusLine::CommandEnded(TCommandOutcome Outcome) {
  // A Good end leaves FNotice alone, so a notice that came during the command still shows
  // afterwards; a failure replaces it.
  if (FCommand && Outcome != TCommandOutcome::Good) {
    FNotice = OutcomeText(*FCommand, Outcome);
    FNoticeIsOutcome = true;
  }
  FCommand.reset();
  FStep.reset();
}

std::string JournalStoppedText(const std::string& Why) { return Tr("Journal stopped: {1}", {Why}); }

std::string OutcomeText(const std::string& Command, TCommandOutcome Outcome) {
  if (Outcome == TCommandOutcome::Good) return {};
  return Command + ": " + CommandEndText(Outcome);
}
