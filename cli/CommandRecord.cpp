#include "CommandRecord.h"

#include "Translate.h"

const char* OutcomeName(TOutcome Outcome) {
  switch (Outcome) {
    case TOutcome::Good: return "good";
    case TOutcome::DeviceError: return "device-error";
    case TOutcome::NoReply: return "no-reply";
    case TOutcome::ShortReply: return "short-reply";
    case TOutcome::PortFailure: return "port-failure";
    case TOutcome::Stopped: return "stopped";
  }
  return "";
}

std::string OutcomeDescription(TOutcome Outcome) {
  switch (Outcome) {
    case TOutcome::Good: return Tr("done");
    case TOutcome::DeviceError: return Tr("the device reported an error cause");
    case TOutcome::NoReply: return Tr("no reply was accepted");
    case TOutcome::ShortReply: return Tr("the reply was too short for its figures");
    case TOutcome::PortFailure: return Tr("the port failed");
    case TOutcome::Stopped: return Tr("stopped before its reply came");
  }
  return "";
}

namespace {

TOutcome OutcomeOf(TCommandOutcome Outcome) {
  switch (Outcome) {
    case TCommandOutcome::Good: return TOutcome::Good;
    case TCommandOutcome::DeviceError: return TOutcome::DeviceError;
    case TCommandOutcome::ShortReply: return TOutcome::ShortReply;
    case TCommandOutcome::Failed:
    case TCommandOutcome::DeviceGone: return TOutcome::PortFailure;
    case TCommandOutcome::Stopped: return TOutcome::Stopped;
    case TCommandOutcome::CountRejected:
    case TCommandOutcome::NakToEverySend:
    case TCommandOutcome::UnknownAnswer:
    case TCommandOutcome::NoReply: return TOutcome::NoReply;
  }
  return TOutcome::NoReply;
}

}  // namespace

TCommandRecord TCommandJudge::Judge(bool Result, double Milliseconds) {
  FRecord.Result = Result;
  FRecord.Milliseconds = Milliseconds;
  if (!FRecord.Failure.empty()) {
    FRecord.Outcome = TOutcome::PortFailure;
  } else if (!FResult) {
    // The raw read: it has nothing to judge but whether it raised.
    FRecord.Outcome = Result ? TOutcome::Good : TOutcome::NoReply;
  } else {
    FRecord.Outcome = OutcomeOf(FResult->Outcome);
    FRecord.Failure = FResult->Failure;
    FRecord.Fields = FResult->Fields;
    if (FResult->Cause) {
      FRecord.CauseCode = FResult->Cause->Code;
      FRecord.CauseText = FResult->Cause->Text;
    }
  }
  return FRecord;
}
