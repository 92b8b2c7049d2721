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
  FPortOpened = Device.empty() ? Tr("{1} open", {ComPortLabel(PortNumber)}) : ComPortLabel(PortNumber) + " → " + Device;
  FPort = FPortOpened;
}

void TStatusLine::PortFailed(const std::string& Why) { FPort = Tr("Init failed: {1}", {Why}); }

void TStatusLine::PortGone() {
  FPort = Tr("{1}: the device is gone; plug it back in and press Init", {FPortOpened});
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
  if (FCommand && Outcome != TCommandOutcome::Good) {
    FNotice = OutcomeText(*FCommand, Outcome);
    FNoticeIsOutcome = true;
  }
  FCommand.reset();
  FStep.reset();
}

std::string JournalStoppedText(const std::string& Why) { return Tr("Journal stopped: {1}", {Why}); }

std::string OutcomeText(const std::string& Command, TCommandOutcome Outcome) {
  switch (Outcome) {
    case TCommandOutcome::Good: return {};
    case TCommandOutcome::DeviceError: return Tr("{1}: the dispenser reported an error; the log names it", {Command});
    case TCommandOutcome::ShortReply: return Tr("{1}: the reply was too short to read; the log shows it", {Command});
    case TCommandOutcome::CountRejected: return Tr("{1}: the note count was refused; nothing was sent", {Command});
    case TCommandOutcome::NakToEverySend: return Tr("{1}: the dispenser answered NAK three times", {Command});
    case TCommandOutcome::UnknownAnswer:
      return Tr("{1}: the dispenser did not answer the command with ACK or NAK", {Command});
    case TCommandOutcome::NoReply: return Tr("{1}: no good reply after 3 attempts", {Command});
    case TCommandOutcome::Failed: return Tr("{1} failed; the log says why", {Command});
    case TCommandOutcome::DeviceGone: return Tr("{1}: the device is gone", {Command});
    case TCommandOutcome::Stopped: return Tr("{1}: stopped by the operator", {Command});
  }
  return {};
}
