#include "StatusLine.h"

#include <cmath>

namespace {

std::string PortName(unsigned PortNumber) { return "COM" + std::to_string(PortNumber); }

std::string OfText(const char* What, const TWaitReport& Report) {
  return std::string(What) + " " + std::to_string(Report.Number) + " of " + std::to_string(Report.Of);
}

}  // namespace

std::string StepText(const TWaitReport& Report) {
  switch (Report.Step) {
    case TDriverStep::OpeningPort:
      return "opening the port";
    case TDriverStep::ReadingPort:
      return "reading what waits on the port";
    case TDriverStep::SendingCommand:
      return "sending the command, " + OfText("send", Report);
    case TDriverStep::AwaitingAnswer:
      return "waiting for the answer to " + OfText("send", Report);
    case TDriverStep::AwaitingReply:
      // Rounded up: "1 s left" until the deadline, never "0 s left" while waiting.
      return "waiting for the reply, " + OfText("attempt", Report) + ", " +
             std::to_string(static_cast<long>(std::ceil(Report.SecondsLeft))) + " s left";
    case TDriverStep::SendingAck:
      return "reply received, confirming it";
    case TDriverStep::SendingNak:
      return "reply damaged, asking for it again";
  }
  return {};
}

std::string InitFailureText(unsigned PortNumber, const TPortDiagnosis& Diagnosis) {
  if (PortNumber == 0) return "0 is no COM port number";
  if (!Diagnosis.Reason.empty()) return Diagnosis.Reason;
  // It opens now: what failed was setting the line up, and the log says which step.
  const std::string Where = Diagnosis.Device.empty() ? "" : " (" + Diagnosis.Device + ")";
  return PortName(PortNumber) + Where + " opened but could not be set up as a serial line; the log names the step";
}

std::string TStatusLine::Text() const {
  if (FCommand && FGoneDuringCommand) return *FCommand + ": the device is gone";
  if (FCommand) return *FCommand + ": " + (FStep ? StepText(*FStep) : "starting");
  if (FNotice) return *FNotice;
  return FJournalStopped ? "No journal · " + FPort : FPort;
}

void TStatusLine::PortOpened(unsigned PortNumber, const std::string& Device) {
  FPortOpened = PortName(PortNumber) + (Device.empty() ? " open" : " → " + Device);
  FPort = FPortOpened;
}

void TStatusLine::PortFailed(const std::string& Why) { FPort = "Init failed: " + Why; }

void TStatusLine::PortGone() {
  FPort = FPortOpened + ": the device is gone; plug it back in and press Init";
  FGoneDuringCommand = FCommand.has_value();
}

void TStatusLine::Notice(const std::string& Text) { FNotice = Text; }

void TStatusLine::JournalStopped(const std::string& Why) {
  FNotice = JournalStoppedText(Why);
  FJournalStopped = true;
}

void TStatusLine::CommandStarted(const std::string& Command) {
  FCommand = Command;
  FStep.reset();
  FNotice.reset();
  FGoneDuringCommand = false;
}

void TStatusLine::CommandStep(const TWaitReport& Report) { FStep = Report; }

void TStatusLine::CommandEnded() {
  FCommand.reset();
  FStep.reset();
}

std::string JournalStoppedText(const std::string& Why) { return "Journal stopped: " + Why; }
