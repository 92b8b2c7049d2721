#include "SessionTexts.h"

#include <cmath>

#include "ComPortName.h"
#include "Translate.h"

std::string StepText(const TWaitReport& Report) {
  const std::string Number = std::to_string(Report.Number);
  const std::string Of = std::to_string(Report.Of);
  switch (Report.Step) {
    case TDriverStep::OpeningPort: return Tr("opening the port");
    case TDriverStep::ReadingPort: return Tr("reading what waits on the port");
    case TDriverStep::SendingCommand: return Tr("sending the command, send {1} of {2}", {Number, Of});
    case TDriverStep::AwaitingAnswer: return Tr("waiting for the answer to send {1} of {2}", {Number, Of});
    case TDriverStep::AwaitingReply:
      // Rounded up: "1 s left" until the deadline, never "0 s left" while waiting.
      return Tr("waiting for the reply, attempt {1} of {2}, {3} s left",
                {Number, Of, std::to_string(static_cast<long>(std::ceil(Report.SecondsLeft)))});
    case TDriverStep::SendingAck: return Tr("reply received, confirming it");
    case TDriverStep::SendingNak: return Tr("reply damaged, asking for it again");
    case TDriverStep::AwaitingQuiet: return Tr("waiting for the line to go quiet after a failed command");
  }
  return {};
}

std::string CommandEndText(TCommandOutcome Outcome) {
  switch (Outcome) {
    case TCommandOutcome::Good: return Tr("done");
    case TCommandOutcome::DeviceError: return Tr("the dispenser reported an error cause");
    case TCommandOutcome::ShortReply: return Tr("the reply was too short for its figures");
    case TCommandOutcome::CountRejected: return Tr("the note count was refused; nothing was sent");
    case TCommandOutcome::NakToEverySend: return Tr("the dispenser answered NAK three times");
    case TCommandOutcome::UnknownAnswer: return Tr("the dispenser did not answer the command with ACK or NAK");
    case TCommandOutcome::NoReply: return Tr("no good reply after 3 attempts");
    case TCommandOutcome::Failed: return Tr("the port failed");
    case TCommandOutcome::DeviceGone: return Tr("the device is gone");
    case TCommandOutcome::Stopped: return Tr("stopped before its reply came");
  }
  return {};
}

std::string OpenFailureText(unsigned PortNumber, TOpenFailure::TStep Step, const TPortDiagnosis& Diagnosis) {
  if (PortNumber == 0 || Step == TOpenFailure::TStep::NoPortNumber) return Tr("0 is no COM port number");
  if (!Diagnosis.Reason.empty()) return Diagnosis.Reason;
  // "COM2 (/dev/pts/3)", or the name alone where the system names no device.
  const std::string Port = ComPortLabel(PortNumber) + (Diagnosis.Device.empty() ? "" : " (" + Diagnosis.Device + ")");
  // A line inside the program (a virtual dispenser) refuses without a system error.
  if (Step == TOpenFailure::TStep::Open) return Tr("{1} did not open, and no reason was given", {Port});
  // The system opened it: what failed was setting the line up, and the log says which step.
  return Tr("{1} opened but could not be set up as a serial line; the log names the step", {Port});
}
