#include "StrToInt.h"

#include <limits>
#include <stdexcept>

int32_t StrToInt(const std::string& Text) {
  const bool Negative = !Text.empty() && Text.front() == '-';
  const size_t First = !Text.empty() && (Text.front() == '-' || Text.front() == '+') ? 1 : 0;
  // The magnitude may reach one more than the largest positive value, for the
  // most negative one.
  const int64_t Limit = int64_t(std::numeric_limits<int32_t>::max()) + (Negative ? 1 : 0);
  int64_t Magnitude = 0;
  bool Valid = First < Text.size();
  for (size_t Index = First; Valid && Index < Text.size(); ++Index) {
    const char Digit = Text[Index];
    Valid = Digit >= '0' && Digit <= '9';
    if (Valid) Magnitude = Magnitude * 10 + (Digit - '0');
    // Stopping here keeps a 400-digit text from overflowing the sum.
    Valid = Valid && Magnitude <= Limit;
  }
  if (!Valid) throw std::runtime_error("''" + Text + "'' is not a valid integer value");
  return static_cast<int32_t>(Negative ? -Magnitude : Magnitude);
}
