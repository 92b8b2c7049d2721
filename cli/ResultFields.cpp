#include "ResultFields.h"

#include <charconv>
#include <map>

namespace {

struct TResultLayout {
  std::vector<const char*> Names;
  int Base = 10;  // the sensor bytes are shown in hexadecimal
};

const std::map<int32_t, TResultLayout>& Layouts() {
  static const std::map<int32_t, TResultLayout> Table = {
      {303, {{"sensor0", "sensor1"}, 16}},
      {304, {{"rejected"}}},
      {305, {{"rejected"}}},
      {306, {{"withdraw", "dispensed", "rejected"}}},
      {307, {{"withdraw", "dispensed", "rejected"}}},
      {308, {{"upper_withdraw", "upper_dispensed", "upper_rejected", "lower_withdraw", "lower_dispensed",
              "lower_rejected"}}},
      {310, {{}}},
  };
  return Table;
}

}  // namespace

std::vector<TResultField> ResultFields(int32_t Code, const std::string& Text) {
  const auto Layout = Layouts().find(Code);
  if (Layout == Layouts().end()) return {};
  // Every figure of a result line follows a colon and maybe a space.
  std::vector<TResultField> Fields;
  size_t At = 0;
  for (const char* Name : Layout->second.Names) {
    At = Text.find(':', At);
    if (At == std::string::npos) return {};
    const char* Begin = Text.data() + At + 1;
    while (*Begin == ' ') ++Begin;
    long Value = 0;
    const auto [End, Error] = std::from_chars(Begin, Text.data() + Text.size(), Value, Layout->second.Base);
    if (Error != std::errc()) return {};
    Fields.push_back({Name, Value});
    At = static_cast<size_t>(End - Text.data());
  }
  return Fields;
}

bool FiguresMeaningless(const std::vector<TResultField>& Fields) {
  for (const TResultField& Field : Fields) {
    const bool Count = Field.Name.ends_with("withdraw") || Field.Name.ends_with("dispensed") ||
                       Field.Name.ends_with("rejected");
    if (Count && (Field.Value < 0 || Field.Value > 99)) return true;
  }
  return false;
}

long SumOf(const std::vector<TResultField>& Fields, const std::string& Suffix) {
  long Sum = 0;
  for (const TResultField& Field : Fields)
    if (Field.Name.ends_with(Suffix)) Sum += Field.Value;
  return Sum;
}
