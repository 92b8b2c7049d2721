// The one rule for numbers on our command lines: decimal, whole, in range;
// and the one byte written in hexadecimal, with the same blanks and sign.
#include <gtest/gtest.h>

#include <optional>

#include "DecimalNumber.h"

namespace {

// Both refusals throw TBadNumber, so NotDecimal and OutOfRange differ only in the wording that the
// test compares.
enum class TVerdict { Taken, NotDecimal, OutOfRange };

// Low and High both belong to the range: "0" is taken from 0 to 60, and the largest int64_t is
// taken when High is that same number.
struct TNumberCase {
  const char* Name;
  const char* Text;
  int64_t Low, High;
  TVerdict Verdict;
  int64_t Value;  // when taken
};

// Without this, GoogleTest would show a failed row as the raw bytes of the struct, pointers
// included.
void PrintTo(const TNumberCase& Case, std::ostream* Out) { *Out << Case.Name; }

constexpr int64_t kMost = 9223372036854775807;

// The form is judged before the range: a long run of digits ending in a letter is NotDecimal, not
// OutOfRange. Digits beyond 64 bits must not wrap: 18446744073709551678 is 2^64 + 62, and cut to
// 64 bits it would pass as 62, inside 1 to 255. Each Name ends up in a test's name, so it must be
// unique and hold only letters, digits and underscores.
const TNumberCase kCases[] = {
    {"Plain", "42", 1, 255, TVerdict::Taken, 42},
    {"LeadingZeroIsNotOctal", "062", 1, 255, TVerdict::Taken, 62},
    {"LeadingZeroWithOctalDigitsOnly", "010", 1, 255, TVerdict::Taken, 10},
    {"ManyLeadingZeros", "0000000000000000000000000007", 1, 255, TVerdict::Taken, 7},
    {"Zero", "0", 0, 60, TVerdict::Taken, 0},
    {"HexadecimalPrefix", "0x3c", 1, 255, TVerdict::NotDecimal, 0},
    {"HexadecimalDigits", "3c", 1, 255, TVerdict::NotDecimal, 0},
    {"BinaryPrefix", "0b11", 1, 255, TVerdict::NotDecimal, 0},
    {"BlankBefore", " 7", 1, 255, TVerdict::Taken, 7},
    {"BlankAfter", "7 ", 1, 255, TVerdict::Taken, 7},
    {"BlanksOfEveryKindAround", "\t\n\v\f\r 7 \r\n", 1, 255, TVerdict::Taken, 7},
    {"BlankInside", "4 2", 1, 255, TVerdict::NotDecimal, 0},
    {"Empty", "", 1, 255, TVerdict::NotDecimal, 0},
    {"OnlyBlanks", "   ", 0, 255, TVerdict::NotDecimal, 0},
    {"PlusSign", "+5", 1, 60, TVerdict::Taken, 5},
    {"MinusSign", "-5", -10, 10, TVerdict::Taken, -5},
    {"MinusBelowTheRange", "-5", 1, 255, TVerdict::OutOfRange, 0},
    {"MinusZero", "-0", 0, 60, TVerdict::Taken, 0},
    {"SignAlone", "+", 0, 60, TVerdict::NotDecimal, 0},
    {"TwoSigns", "+-5", -10, 10, TVerdict::NotDecimal, 0},
    {"BlankAfterTheSign", "- 5", -10, 10, TVerdict::NotDecimal, 0},
    {"SignAfterTheDigits", "5-", -10, 10, TVerdict::NotDecimal, 0},
    {"TrailingLetter", "2x", 1, 255, TVerdict::NotDecimal, 0},
    {"DecimalPoint", "1.0", 1, 255, TVerdict::NotDecimal, 0},
    {"Exponent", "1e2", 1, 1000, TVerdict::NotDecimal, 0},
    {"AboveTheRange", "256", 1, 255, TVerdict::OutOfRange, 0},
    {"BelowTheRange", "0", 1, 255, TVerdict::OutOfRange, 0},
    {"LargestOfItsKind", "9223372036854775807", 0, kMost, TVerdict::Taken, kMost},
    {"OneBeyondTheLargest", "9223372036854775808", 0, kMost, TVerdict::OutOfRange, 0},
    {"WouldWrapRoundTo256", "18446744073709551872", 1, 255, TVerdict::OutOfRange, 0},
    {"WouldWrapRoundTo62", "18446744073709551678", 1, 255, TVerdict::OutOfRange, 0},
    {"AHundredDigits",
     "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000", 0, kMost,
     TVerdict::OutOfRange, 0},
    {"ManyDigitsThenALetter", "99999999999999999999999x", 0, kMost, TVerdict::NotDecimal, 0},
    {"FullWidthDigits", "\xEF\xBC\x95", 0, 60, TVerdict::NotDecimal, 0},
};

class DecimalNumberOf : public testing::TestWithParam<TNumberCase> {};

TEST_P(DecimalNumberOf, IsTakenInDecimalOrRefusedWithTheReason) {
  const TNumberCase& Case = GetParam();
  // Stays empty when the call throws, so a refusal can't be mistaken for a number that was read as
  // 0.
  std::optional<int64_t> Value;
  std::string Reason;
  try {
    Value = DecimalNumber(Case.Text, Case.Low, Case.High);
  } catch (const TBadNumber& Bad) {
    Reason = Bad.what();
  }
  // A refusal repeats the text just as it was typed, blanks included: three blanks are told as '
  // ' and not as ''.
  const std::string Quoted = std::string("'").append(Case.Text).append("'");
  switch (Case.Verdict) {
    // An empty optional equals no number, so a wrongly refused row fails here and prints the
    // reason it was given.
    case TVerdict::Taken: EXPECT_EQ(Value, Case.Value) << Reason; break;
    case TVerdict::NotDecimal:
      // The streamed part is evaluated only when the check fails, which is when Value holds
      // something, so the dereference never meets an empty optional.
      EXPECT_FALSE(Value) << *Value;
      EXPECT_EQ(Reason, Quoted + " is not a whole decimal number");
      break;
    case TVerdict::OutOfRange:
      EXPECT_FALSE(Value) << *Value;
      // For "256" from 1 to 255 this expects: '256' is not from 1 to 255.
      EXPECT_EQ(Reason, Quoted + " is not from " + std::to_string(Case.Low) + " to " + std::to_string(Case.High));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, DecimalNumberOf, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TNumberCase>& Info) { return Info.param.Name; });

struct TByteCase {
  const char* Name;
  const char* Text;
  // Zero can't mark a refusal here, since "-0" is taken as the byte 0x00.
  std::optional<uint8_t> Byte;  // none: refused
};

void PrintTo(const TByteCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The value is what is limited, not the count of digits: "000FF" is taken as 255, while "100" is
// 256 and refused. The sign comes before the prefix, so "0x-7F" is refused.
const TByteCase kBytes[] = {
    {"Plain", "1B", 0x1B},
    {"LowerCase", "7f", 0x7F},
    {"OneDigit", "7", 0x07},
    {"Largest", "FF", 0xFF},
    {"LeadingZeros", "000FF", 0xFF},
    {"WithItsPrefix", "0x7F", 0x7F},
    {"WithAnUpperCasePrefix", "0X1b", 0x1B},
    {"BlanksAround", "\t 1B \r\n", 0x1B},
    {"PlusSign", "+7F", 0x7F},
    {"MinusZero", "-0", 0x00},
    {"Negative", "-1", std::nullopt},
    {"BeyondAByte", "100", std::nullopt},
    {"FarBeyondAnyNumber", "FFFFFFFFFFFFFFFFFFFFFFFF", std::nullopt},
    {"PrefixAlone", "0x", std::nullopt},
    {"TwoPrefixes", "0x0x7F", std::nullopt},
    {"NotAHexadecimalDigit", "1G", std::nullopt},
    {"BlankInside", "1 B", std::nullopt},
    {"BlankAfterTheSign", "+ 7F", std::nullopt},
    {"SignAfterThePrefix", "0x-7F", std::nullopt},
    {"TwoSigns", "+-7F", std::nullopt},
    {"Empty", "", std::nullopt},
    {"OnlyBlanks", "  ", std::nullopt},
};

class HexadecimalByteOf : public testing::TestWithParam<TByteCase> {};

TEST_P(HexadecimalByteOf, IsTakenOrRefusedWithTheReason) {
  const TByteCase& Case = GetParam();
  std::optional<uint8_t> Byte;
  std::string Reason;
  try {
    Byte = HexadecimalByte(Case.Text);
  } catch (const TBadNumber& Bad) {
    Reason = Bad.what();
  }
  EXPECT_EQ(Byte, Case.Byte) << Reason;
  if (!Case.Byte) {
    // A single wording covers each refusal, whether the digits are wrong or the value is too
    // large, so the rows need no verdict of their own.
    EXPECT_EQ(Reason, std::string("'") + Case.Text + "' is not a byte in hexadecimal, 0 to FF");
  }
}

// The prefix CommandLine is shared with the decimal table; the test names stay distinct because
// the fixture's name is part of them.
INSTANTIATE_TEST_SUITE_P(CommandLine, HexadecimalByteOf, testing::ValuesIn(kBytes),
                         [](const testing::TestParamInfo<TByteCase>& Info) { return Info.param.Name; });

}  // namespace
