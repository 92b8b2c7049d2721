#pragma once
// What one command came to, as data beside its log lines: how it ended, the
// figures of a decoded reply as numbers and the reply's error cause.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "ErrorCauses.h"
#include "Frame.h"

enum class TCommandOutcome {
  Good,            // a reply was decoded; its error cause is "Good" or has no row
  DeviceError,     // a reply was decoded and its error cause is another row
  ShortReply,      // a reply was accepted but is too short for the command's fields
  CountRejected,   // the note counts were refused; nothing was sent
  NakToEverySend,  // the device answered NAK to each of the three sends
  UnknownAnswer,   // the answer to the frame was neither ACK nor NAK, or none came
  NoReply,         // three reply attempts brought no reply with a good block check
  Failed,          // a failure was caught: the port closed or failing, or the log's callback
  DeviceGone,      // the port's device went away under the command
  Stopped,         // told to stop before its reply came
};

struct TResultField {
  std::string Name;  // the field's name in the command table
  int32_t Value = 0;
  bool operator==(const TResultField&) const = default;
};

struct TCommandResult {
  TCommandId Command = TCommandId::Status;
  TCommandOutcome Outcome = TCommandOutcome::NoReply;
  bool Decoded = false;              // the result line has been (or is being) reported
  std::vector<TResultField> Fields;  // of a decoded reply, in the order its result line shows them
  uint8_t CauseCharacter = 0;        // the error-cause byte of a decoded reply, as it came
  std::optional<TErrorCause> Cause;  // its row; none when it has none or no reply was decoded
  std::string Failure;               // the caught failure's text (Failed, DeviceGone)
};

// The fields of Row's reply from its payload, as numbers.
std::vector<TResultField> DecodeFields(const TCommandRow& Row, const TBuffer& Payload);
// The result line that shows Fields, decoded for Row.
std::string ResultLine(const TCommandRow& Row, const std::vector<TResultField>& Fields);
