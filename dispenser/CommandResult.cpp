/*
 * Turns a reply payload into named numbers and those numbers into a result line, both driven by
 * the command's table row. Fields keep the row's order, which lets ResultLine pair each value with
 * its encoding by index.
 */
#include "CommandResult.h"

#include "MessageText.h"
#include "NoteCounts.h"

namespace {

// The two-digit count at Payload[At], Payload[At + 1].
int32_t CountAt(const TBuffer& Payload, size_t At) { return CountFromDigits(Payload[At], Payload[At + 1]); }

}  // namespace

// No length check is made here: Payload must reach every offset in Row.Fields, including the
// second digit of a count.
std::vector<TResultField> DecodeFields(const TCommandRow& Row, const TBuffer& Payload) {
  std::vector<TResultField> Fields;
  for (const TReplyField& Field : Row.Fields)
    Fields.push_back({Field.Name, Field.Encoding == TFieldEncoding::Count ? CountAt(Payload, Field.At)
                                                                          : int32_t{Payload[Field.At]}});
  return Fields;
}

std::string ResultLine(const TCommandRow& Row, const std::vector<TResultField>& Fields) {
  std::vector<std::string> Shown;
  for (size_t Index = 0; Index < Fields.size() && Index < Row.Fields.size(); ++Index) {
    const int32_t Value = Fields[Index].Value;
    Shown.push_back(Row.Fields[Index].Encoding == TFieldEncoding::Count ? std::to_string(Value)
                                                                        : HexByte(static_cast<uint8_t>(Value)));
  }
  // Values go into the pattern by position, not by field name.
  return FillIn(Row.ResultPattern, Shown);
}
