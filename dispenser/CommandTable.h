#pragma once
// The dispenser's seven commands in one table: what each sends, what the log
// shows for it, which reply fields it decodes, and the names the front ends
// give it (the window's button, the command line's word and help line).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum class TCommandId { Status, Purge, TestUpper, TestLower, DispenseUpper, DispenseLower, DispenseUpperLower };

// How a reply field travels.
enum class TFieldEncoding {
  Count,  // two ASCII digits, tens first; bytes that are not digits give values outside 0..99
  Byte,   // one raw byte, which the result line shows in hexadecimal
};

// What a reply field tells, for those that total the figures.
enum class TFigureRole {
  Sensor,     // a sensor byte
  Withdrawn,  // the notes the device set out to take
  Dispensed,  // the notes it gave out
  Rejected,   // the notes it put aside
};

struct TReplyField {
  const char* Name;  // as the command line's JSON names it
  size_t At;         // the index of its first byte in the reply's payload
  TFieldEncoding Encoding;
  TFigureRole Role;
};

// The note counts a command takes.
enum class TCountsTaken { None, Upper, Lower, UpperAndLower };

struct TCommandRow {
  TCommandId Id;
  uint8_t Byte;         // the command byte of the frame
  uint8_t ReplyLength;  // the whole reply frame the command waits for
  TCountsTaken Counts;
  int32_t SentCode;  // the outgoing line, reported before any byte is sent
  const char* SentText;
  int32_t ResultCode;                   // the result line of a decoded reply
  const char* ResultPattern;            // with a placeholder for each field, in order
  std::span<const TReplyField> Fields;  // in the order the result line shows them
  size_t CauseAt;                       // the error cause's index in the payload
  const char* Caption;                  // the window's button for it
  const char* Word;                     // the command line's word for it
  const char* Usage;                    // the word with its counts, as the help lists it
  const char* Help;                     // what it does, as the help says it
};

// All seven, in the order the help lists them.
std::span<const TCommandRow> CommandRows();
const TCommandRow& CommandRow(TCommandId Id);
// The role of the reply field named Name in the table; none for a name no
// row has.
std::optional<TFigureRole> FigureRole(std::string_view Name);
