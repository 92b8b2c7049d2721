#include "DecimalNumber.h"

#include <limits>
#include <string>

#include "Translate.h"

std::string_view WithoutBlanks(std::string_view Text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const size_t First = Text.find_first_not_of(kBlanks);
  if (First == std::string_view::npos) return {};
  return Text.substr(First, Text.find_last_not_of(kBlanks) - First + 1);
}

int64_t DecimalNumber(std::string_view Text, int64_t Low, int64_t High) {
  const std::string_view Number = WithoutBlanks(Text);
  const bool Signed = !Number.empty() && (Number.front() == '+' || Number.front() == '-');
  const bool Negative = Signed && Number.front() == '-';
  const std::string_view Digits = Number.substr(Signed ? 1 : 0);
  // Built by appending: GCC 12 warns falsely (-Wrestrict) at -O3 on "'" + text.
  std::string Quoted(1, '\'');
  Quoted.append(Text).push_back('\'');
  if (Digits.empty() || Digits.find_first_not_of("0123456789") != std::string_view::npos)
    throw TBadNumber(Tr("{1} is not a whole decimal number", {Quoted}));
  const auto OutOfRange = [&] {
    return TBadNumber(Tr("{1} is not from {2} to {3}", {Quoted, std::to_string(Low), std::to_string(High)}));
  };
  // Counting stops before the sum passes the largest value, so that a
  // hundred digits cannot wrap round into the range.
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  int64_t Magnitude = 0;
  for (const char Digit : Digits) {
    if (Magnitude > (kLargest - (Digit - '0')) / 10) throw OutOfRange();
    Magnitude = Magnitude * 10 + (Digit - '0');
  }
  const int64_t Value = Negative ? -Magnitude : Magnitude;
  if (Value < Low || Value > High) throw OutOfRange();
  return Value;
}
