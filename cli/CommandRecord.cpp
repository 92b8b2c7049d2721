/*
 * Sorts the way a command ended into a small set of outcomes with fixed names. Judge joins what
 * was gathered while the command ran, a raised failure's text or the driver's typed result, with
 * the Boolean and the time it is given. It stores the detailed end first, and OutcomeOf then folds
 * that into the outcome.
 */
#include "CommandRecord.h"

const char* OutcomeName(TOutcome Outcome) {
  switch (Outcome) {
    case TOutcome::Good: return "good";
    case TOutcome::DeviceError: return "device-error";
    case TOutcome::NoReply: return "no-reply";
    case TOutcome::ShortReply: return "short-reply";
    case TOutcome::PortFailure: return "port-failure";
    case TOutcome::Stopped: return "stopped";
  }
  // Reached only by a value outside the enumeration; without a default label a compiler can warn
  // of an outcome left unnamed.
  return "";
}

TOutcome OutcomeOf(TCommandOutcome Outcome) {
  switch (Outcome) {
    case TCommandOutcome::Good: return TOutcome::Good;
    case TCommandOutcome::DeviceError: return TOutcome::DeviceError;
    case TCommandOutcome::ShortReply: return TOutcome::ShortReply;
    case TCommandOutcome::Failed:
    case TCommandOutcome::DeviceGone: return TOutcome::PortFailure;
    case TCommandOutcome::Stopped: return TOutcome::Stopped;
    // These ends share one outcome; the record's End still tells them apart.
    case TCommandOutcome::CountRejected:
    case TCommandOutcome::NakToEverySend:
    case TCommandOutcome::UnknownAnswer:
    case TCommandOutcome::NoReply: return TOutcome::NoReply;
  }
  return TOutcome::NoReply;
}

TCommandRecord TCommandJudge::Judge(bool Result, double Milliseconds) {
  FRecord.Result = Result;
  FRecord.Milliseconds = Milliseconds;
  // A raised failure comes first: it decides the end whatever Result says.
  if (!FRecord.Failure.empty()) {
    FRecord.End = TCommandOutcome::Failed;
  } else if (!FResult) {
    // The raw read: it has nothing to judge but whether it raised.
    FRecord.End = Result ? TCommandOutcome::Good : TCommandOutcome::NoReply;
  } else {
    FRecord.End = FResult->Outcome;
    // Overwrites nothing, since a failure text already there took the first branch.
    FRecord.Failure = FResult->Failure;
    FRecord.Fields = FResult->Fields;
    if (FResult->Cause) {
      FRecord.CauseCode = FResult->Cause->Code;
      FRecord.CauseText = FResult->Cause->Text;
    }
  }
  FRecord.Outcome = OutcomeOf(FRecord.End);
  return FRecord;
}
