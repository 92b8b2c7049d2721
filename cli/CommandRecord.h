#pragma once
// What one command came to, judged from the driver's typed result, never
// from the wording of a line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommandResult.h"
#include "CommandWords.h"
#include "ResultFields.h"
#include "SessionTexts.h"

enum class TOutcome {
  Good,         // a reply was accepted and the device reported no error cause
  DeviceError,  // a reply was accepted and its error cause is one of 111 to 136
  NoReply,      // the exchange ended without an accepted reply
  ShortReply,   // a reply was accepted but was too short for its figures
  PortFailure,  // the port failed under the command (a write, a read, a purge)
  Stopped,      // told to stop (Ctrl+C, the burn-in's end) before its reply came
};

// "good", "device-error", "no-reply", "short-reply", "port-failure", "stopped".
const char* OutcomeName(TOutcome Outcome);
// The kind of a way a command ended.
TOutcome OutcomeOf(TCommandOutcome End);

struct TCommandRecord {
  TCommandWord Word;
  TOutcome Outcome = TOutcome::Good;
  TCommandOutcome End = TCommandOutcome::Good;  // how it ended, which CommandEndText words
  bool Result = false;                          // the driver's Boolean result
  int32_t CauseCode = 0;                        // the error-cause line (110 to 136), 0 when none came
  std::string CauseText;
  std::vector<TResultField> Fields;
  std::string Failure;      // the port failure's text
  double Milliseconds = 0;  // from the call to its return
};

// Takes what one command came to while it runs, then judges it.
class TCommandJudge {
 public:
  explicit TCommandJudge(TCommandWord Word) { FRecord.Word = Word; }
  // The driver's result of one of the seven commands; the raw read has none.
  void Reported(const TCommandResult& Result) { FResult = Result; }
  // A failure raised out of the driver (only the raw read raises).
  void Raised(const std::string& Text) { FRecord.Failure = Text; }
  TCommandRecord Judge(bool Result, double Milliseconds);

 private:
  TCommandRecord FRecord;
  std::optional<TCommandResult> FResult;
};
