#include "DecimalNumber.h"

#include <charconv>
#include <string>

#include "Translate.h"

namespace {

// A number's parts: its sign and what follows it.
struct TSigned {
  bool Negative = false;
  std::string_view Digits;
};

TSigned SplitSign(std::string_view Text) {
  const std::string_view Number = WithoutBlanks(Text);
  const bool Signed = !Number.empty() && (Number.front() == '+' || Number.front() == '-');
  return {Signed && Number.front() == '-', Number.substr(Signed ? 1 : 0)};
}

std::string Quoted(std::string_view Text) {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) at -O3 on "'" + text.
  std::string Quoted(1, '\'');
  Quoted.append(Text).push_back('\'');
  return Quoted;
}

// Digits is all digits of Base and nothing else; from_chars alone would stop
// at the first other character, or take a sign of its own.
template <typename TValue>
bool ReadDigits(std::string_view Digits, int Base, TValue& Value, std::string_view Allowed) {
  if (Digits.empty() || Digits.find_first_not_of(Allowed) != std::string_view::npos) return false;
  const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value, Base);
  return End == Digits.data() + Digits.size() && Error == std::errc();
}

constexpr std::string_view kDecimalDigits = "0123456789";
constexpr std::string_view kHexadecimalDigits = "0123456789abcdefABCDEF";

}  // namespace

std::string_view WithoutBlanks(std::string_view Text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const size_t First = Text.find_first_not_of(kBlanks);
  if (First == std::string_view::npos) return {};
  return Text.substr(First, Text.find_last_not_of(kBlanks) - First + 1);
}

int64_t DecimalNumber(std::string_view Text, int64_t Low, int64_t High) {
  const TSigned Number = SplitSign(Text);
  if (Number.Digits.empty() || Number.Digits.find_first_not_of(kDecimalDigits) != std::string_view::npos)
    throw TBadNumber(Tr("{1} is not a whole decimal number", {Quoted(Text)}));
  // Digits beyond the largest value are out of range, never wrapped round into it.
  int64_t Magnitude = 0;
  const bool Read = ReadDigits(Number.Digits, 10, Magnitude, kDecimalDigits);
  const int64_t Value = Number.Negative ? -Magnitude : Magnitude;
  if (!Read || Value < Low || Value > High)
    throw TBadNumber(Tr("{1} is not from {2} to {3}", {Quoted(Text), std::to_string(Low), std::to_string(High)}));
  return Value;
}

uint8_t HexadecimalByte(std::string_view Text) {
  const TSigned Number = SplitSign(Text);
  std::string_view Digits = Number.Digits;
  if (Digits.starts_with("0x") || Digits.starts_with("0X")) Digits.remove_prefix(2);
  unsigned Value = 0;
  if (!ReadDigits(Digits, 16, Value, kHexadecimalDigits) || Value > 0xFF || (Number.Negative && Value != 0))
    throw TBadNumber(Tr("'{1}' is not a byte in hexadecimal, 0 to FF", {std::string(Text)}));
  return static_cast<uint8_t>(Value);
}

std::optional<double> DecimalFraction(std::string_view Text) {
  const std::string_view Number = WithoutBlanks(Text);
  if (Number.empty() || Number.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  double Value = 0;
  const auto [End, Error] =
      std::from_chars(Number.data(), Number.data() + Number.size(), Value, std::chars_format::fixed);
  if (End != Number.data() + Number.size() || Error != std::errc()) return std::nullopt;
  return Value;
}
