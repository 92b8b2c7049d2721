// The number conversion of the port and count fields.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "StrToInt.h"

namespace {

// The test reads Value for a valid row and never looks at the 0 in a rejected one. Text is a
// std::string so that a row can build its input, as the one with 400 nines does.
struct TConversion {
  const char* Name;
  std::string Text;
  int32_t Value;  // when Valid
  bool Valid;
};

const TConversion kConversions[] = {
    {"Digits", "258", 258, true},
    {"PlusSign", "+2", 2, true},
    {"MinusOne", "-1", -1, true},
    {"LeadingZeros", "007", 7, true},
    // Decimal whatever the leading zero: 8 in octal, and no octal number at all.
    {"LeadingZeroTen", "010", 10, true},
    {"LeadingZeroEight", "08", 8, true},
    {"Largest", "2147483647", 2147483647, true},
    {"Smallest", "-2147483648", INT32_MIN, true},
    {"Empty", "", 0, false},
    {"Letters", "abc", 0, false},
    {"BlankBefore", " 2", 0, false},
    {"BlankAfter", "2 ", 0, false},
    {"SignAlone", "-", 0, false},
    {"TwoSigns", "+-2", 0, false},
    {"Hex", "0x2", 0, false},
    {"Exponent", "1e3", 0, false},
    {"PastTheLargest", "2147483648", 0, false},
    {"PastTheSmallest", "-2147483649", 0, false},
    {"FourHundredDigits", std::string(400, '9'), 0, false},
    {"Cyrillic", "два", 0, false},
    {"FullWidthDigit", "\xEF\xBC\x92", 0, false},  // U+FF12, a digit two of another script
};

class Conversion : public testing::TestWithParam<TConversion> {};

TEST_P(Conversion, TakesSignAndDigitsAndQuotesAnythingElse) {
  const TConversion& row = GetParam();
  if (row.Valid) {
    EXPECT_EQ(StrToInt(row.Text), row.Value);
    return;
  }
  // FAIL() records the failure and returns, so the catch is for the conversion's own error. It
  // takes std::runtime_error; a std::out_of_range or std::invalid_argument, both logic errors,
  // would leave the body and fail the test.
  try {
    StrToInt(row.Text);
    FAIL() << "converted";
  } catch (const std::runtime_error& Error) {
    // The rejected text must come back unchanged between doubled quotes, blanks included, so "2 "
    // keeps its trailing blank in the message.
    EXPECT_EQ(std::string(Error.what()), "''" + row.Text + "'' is not a valid integer value");
  }
}

INSTANTIATE_TEST_SUITE_P(StrToInt, Conversion, testing::ValuesIn(kConversions),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
