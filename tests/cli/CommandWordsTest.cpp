// The command line's own rules, in-process: command names and counts, the
// sums of a reply's figures, and which exit status wins.
#include <gtest/gtest.h>

#include "CommandWords.h"
#include "ExitStatus.h"
#include "ResultFields.h"
#include "UsageError.h"

namespace {

// Pieces are the arguments as a shell would pass them on: a piece may hold a command with its
// count, a count alone or a whole comma-separated sequence.
struct TWordsCase {
  const char* Name;
  std::vector<std::string> Pieces;
  std::vector<TCommandWord> Expected;
};

class CommandWords : public testing::TestWithParam<TWordsCase> {};

// Whole vectors are compared, so the order of the commands, their ids and both counts must all
// match.
TEST_P(CommandWords, ReadTheSameHoweverTheyAreSplit) {
  EXPECT_EQ(ParseCommandWords(GetParam().Pieces), GetParam().Expected);
}

using K = TCommandId;
// The raw read has no command id, so a word for it holds nullopt where the others hold a
// TCommandId.
constexpr std::nullopt_t kRead = std::nullopt;
// The two numbers of a word are the upper and the lower count, and the side a command doesn't use
// stays 0: "dispense-lower 60" is {0, 60}. A sign or leading zero changes nothing, so "+12" is 12
// and "010" is 10, not the octal 8.
const TWordsCase kWords[] = {
    {"OnePerArgument", {"status", "purge", "read"}, {{K::Status}, {K::Purge}, {kRead}}},
    {"CountInTheSameArgument", {"dispense-upper 5"}, {{K::DispenseUpper, 5, 0}}},
    {"CountInTheNextArgument", {"dispense-lower", "60"}, {{K::DispenseLower, 0, 60}}},
    {"CommaSeparatedSequence",
     {"status, test-upper, dispense-both 1 1"},
     {{K::Status}, {K::TestUpper}, {K::DispenseUpperLower, 1, 1}}},
    {"BothWithOneSideZero", {"dispense-both", "0", "1", "test-lower"}, {{K::DispenseUpperLower, 0, 1}, {K::TestLower}}},
    // Counts are decimal, as every number of the command line is.
    {"LeadingZeroIsNotOctal", {"dispense-upper 010"}, {{K::DispenseUpper, 10, 0}}},
    {"CountsWithSigns", {"dispense-both +0 +12"}, {{K::DispenseUpperLower, 0, 12}}},
};

INSTANTIATE_TEST_SUITE_P(Cli, CommandWords, testing::ValuesIn(kWords),
                         [](const testing::TestParamInfo<TWordsCase>& Info) { return Info.param.Name; });

// Two of these would look valid if cut short: 261 is 256 + 5 and would pass as 5 in 8 bits, and
// 18446744073709551621 is 2^64 + 5 and would pass as 5 in 64 bits. 61 is one past the limit of 60.
// For dispense-both a single 0 is allowed but not two, and hexadecimal or exponent forms are
// refused whole, not read up to the first letter.
TEST(CommandWordsRefused, CountsTheDeviceWouldRefuseOrThatWouldBeCutTo8Bits) {
  for (const std::vector<std::string>& Pieces :
       std::vector<std::vector<std::string>>{{"dispense-upper 0"},
                                             {"dispense-upper 61"},
                                             {"dispense-lower 261"},
                                             {"dispense-upper -1"},
                                             {"dispense-upper 5x"},
                                             {"dispense-upper"},
                                             {"dispense-both 1"},
                                             {"dispense-both 0 0"},
                                             {"dispense-both 61 0"},
                                             {"Status"},
                                             {"dispense-upper 0x5"},
                                             {"dispense-lower 1e1"},
                                             {"dispense-both 0x10 1"},
                                             {"dispense-upper 18446744073709551621"}})
    EXPECT_THROW(ParseCommandWords(Pieces), TUsageError) << Pieces[0];
}

struct TUnknownCase {
  const char* Name;
  const char* Word;
  const char* Reason;
};

class UnknownWord : public testing::TestWithParam<TUnknownCase> {};

// The second argument adds names that aren't commands but may be suggested, so "port" can lead to
// ports. ADD_FAILURE covers a word that is accepted; an exception of another type isn't caught
// here and fails the test too.
TEST_P(UnknownWord, IsRefusedWithTheNameItIsASlipOf) {
  try {
    ParseCommandWords({GetParam().Word}, {"burn-in", "ports"});
    ADD_FAILURE() << "taken";
  } catch (const TUsageError& Mistake) {
    EXPECT_EQ(std::string(Mistake.what()), GetParam().Reason);
  }
}

// A missing letter, a missing dash and two swapped neighbours each earn a suggestion. Capitals, a
// name without its "-upper" or "-lower" ending and a single letter get the plain refusal.
const TUnknownCase kUnknown[] = {
    {"SubcommandLessALetter", "port", "'port' is not a command; did you mean ports?"},
    {"SubcommandWithoutItsDash", "burnin", "'burnin' is not a command; did you mean burn-in?"},
    {"CommandWithLettersSwapped", "statsu", "'statsu' is not a command; did you mean status?"},
    {"CommandInCapitals", "PURGE", "'PURGE' is not a command"},
    {"NothingLikeAny", "dispense", "'dispense' is not a command"},
    {"TooShortToGuess", "x", "'x' is not a command"},
};

INSTANTIATE_TEST_SUITE_P(Cli, UnknownWord, testing::ValuesIn(kUnknown),
                         [](const testing::TestParamInfo<TUnknownCase>& Info) { return Info.param.Name; });

// Text writes just the counts the command takes: dispense-both shows both, even a 0,
// dispense-lower leaves out its unused upper 0, and test-upper shows none.
TEST(CommandWordsText, WritesEachCommandAsItIsTyped) {
  EXPECT_EQ((TCommandWord{K::DispenseUpperLower, 12, 0}).Text(), "dispense-both 12 0");
  EXPECT_EQ((TCommandWord{K::DispenseLower, 0, 7}).Text(), "dispense-lower 7");
  EXPECT_EQ((TCommandWord{K::TestUpper}).Text(), "test-upper");
}

// The comparison is exact, down to the column spacing and the line end after the last entry, so a
// new or reworded command has to be changed here as well.
TEST(CommandWordsHelp, ListsEveryCommandWithItsCountsAsTheManualDoes) {
  EXPECT_EQ(CommandWordsHelp(), R"(Commands (run in order on one open port):
  status              the error cause and the two sensor bytes
  purge               purge the note path
  test-upper          one-bill test of the upper cassette
  test-lower          one-bill test of the lower cassette
  dispense-upper N    dispense N notes (1-60) from the upper cassette
  dispense-lower N    dispense N notes (1-60) from the lower cassette
  dispense-both U L   dispense U and L notes (0-60 each, not both 0)
  read                show whatever bytes wait on the line
)");
}

// ---- Figures of a decoded reply ----------------------------------------------

TEST(FiguresSum, AddsTheDispensedAndRejectedOfBothCassettes) {
  // Dispensed is 1 + 3 = 4 and rejected is 1 + 0 = 1. The withdraw figures, 2 and 3, must enter
  // neither sum.
  const std::vector<TResultField> Fields = {{"upper_withdraw", 2}, {"upper_dispensed", 1}, {"upper_rejected", 1},
                                            {"lower_withdraw", 3}, {"lower_dispensed", 3}, {"lower_rejected", 0}};
  EXPECT_EQ(SumOf(Fields, TFigureRole::Dispensed), 4);
  EXPECT_EQ(SumOf(Fields, TFigureRole::Rejected), 1);
}

// Graver picks the worse of two statuses whichever comes first, which is why the device error and
// the failed exchange are tried both ways round. A short reply counts as a failed exchange, not as
// a device error.
TEST(ExitStatusOrder, PortThenExchangeThenDeviceErrorThenGood) {
  using namespace ExitStatus;
  EXPECT_EQ(Graver(kGood, kDeviceError), kDeviceError);
  EXPECT_EQ(Graver(kExchangeFailed, kDeviceError), kExchangeFailed);
  EXPECT_EQ(Graver(kDeviceError, kExchangeFailed), kExchangeFailed);
  EXPECT_EQ(Graver(kPortNotOpened, kExchangeFailed), kPortNotOpened);
  EXPECT_EQ(ExitStatusOf(TOutcome::ShortReply), kExchangeFailed);
}

}  // namespace
