#include "SessionTexts.h"

#include <cmath>

namespace {

std::string PortName(unsigned PortNumber) { return "COM" + std::to_string(PortNumber); }

std::string OfText(const char* What, const TWaitReport& Report) {
  return std::string(What) + " " + std::to_string(Report.Number) + " of " + std::to_string(Report.Of);
}

}  // namespace

std::string StepText(const TWaitReport& Report) {
  switch (Report.Step) {
    case TDriverStep::OpeningPort: return "opening the port";
    case TDriverStep::ReadingPort: return "reading what waits on the port";
    case TDriverStep::SendingCommand: return "sending the command, " + OfText("send", Report);
    case TDriverStep::AwaitingAnswer: return "waiting for the answer to " + OfText("send", Report);
    case TDriverStep::AwaitingReply:
      // Rounded up: "1 s left" until the deadline, never "0 s left" while waiting.
      return "waiting for the reply, " + OfText("attempt", Report) + ", " +
             std::to_string(static_cast<long>(std::ceil(Report.SecondsLeft))) + " s left";
    case TDriverStep::SendingAck: return "reply received, confirming it";
    case TDriverStep::SendingNak: return "reply damaged, asking for it again";
  }
  return {};
}

std::string OpenFailureText(unsigned PortNumber, TOpenFailure::TStep Step, const TPortDiagnosis& Diagnosis) {
  if (PortNumber == 0 || Step == TOpenFailure::TStep::NoPortNumber) return "0 is no COM port number";
  if (!Diagnosis.Reason.empty()) return Diagnosis.Reason;
  const std::string Where = Diagnosis.Device.empty() ? "" : " (" + Diagnosis.Device + ")";
  // A line inside the program (a virtual dispenser) refuses without a system error.
  if (Step == TOpenFailure::TStep::Open) return PortName(PortNumber) + Where + " did not open, and no reason was given";
  // The system opened it: what failed was setting the line up, and the log says which step.
  return PortName(PortNumber) + Where + " opened but could not be set up as a serial line; the log names the step";
}
