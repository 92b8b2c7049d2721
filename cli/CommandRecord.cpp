#include "CommandRecord.h"

#include "MessageCodes.h"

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

const char* OutcomeDescription(TOutcome Outcome) {
  switch (Outcome) {
    case TOutcome::Good: return "done";
    case TOutcome::DeviceError: return "the device reported an error cause";
    case TOutcome::NoReply: return "no reply was accepted";
    case TOutcome::ShortReply: return "the reply was too short for its figures";
    case TOutcome::PortFailure: return "the port failed";
    case TOutcome::Stopped: return "stopped before its reply came";
  }
  return "";
}

void TCommandJudge::Report(int32_t Code, const std::string& Text) {
  if (Code >= MessageCode::kFirstCause && Code <= MessageCode::kLastCause) {
    FRecord.CauseCode = Code;
    FRecord.CauseText = Text;
  } else if (Code == MessageCode::kCaughtFailure) {
    FRecord.Failure = Text;
  } else if (Code == MessageCode::kShortReply) {
    FShortReply = true;
  } else if (Code == MessageCode::kAbandoned) {
    FAbandoned = true;
  } else if (std::vector<TResultField> Fields = ResultFields(Code, Text); !Fields.empty()) {
    FRecord.Fields = std::move(Fields);
  }
}

TCommandRecord TCommandJudge::Judge(bool Result, double Milliseconds) {
  FRecord.Result = Result;
  FRecord.Milliseconds = Milliseconds;
  if (!FRecord.Failure.empty())
    FRecord.Outcome = TOutcome::PortFailure;
  else if (FAbandoned)
    FRecord.Outcome = TOutcome::Stopped;
  else if (!Result)
    FRecord.Outcome = TOutcome::NoReply;
  else if (FShortReply)
    FRecord.Outcome = TOutcome::ShortReply;
  else if (FRecord.CauseCode > MessageCode::kGoodCause)
    FRecord.Outcome = TOutcome::DeviceError;
  else
    FRecord.Outcome = TOutcome::Good;
  return FRecord;
}
