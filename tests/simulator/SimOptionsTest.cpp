// The command line of kesmar-sim.
#include <gtest/gtest.h>

#include <algorithm>

#include "SimOptions.h"

namespace {

using namespace std::chrono_literals;

// The options the arguments after the program's name give, or none and
// the usage message's reason in Error.
std::optional<TSimOptions> Parse(std::vector<std::string> Arguments, std::string* Error = nullptr) {
  // Made anew for each call, so no option given in one test is still set in the next.
  TSimCommandLine CommandLine;
  std::reverse(Arguments.begin(), Arguments.end());  // as CLI11 takes a vector
  try {
    CommandLine.App().parse(Arguments);
  } catch (const CLI::ParseError& Mistake) {
    // Worked out while the command line still exists, as the reason is drawn from its options as
    // well as from the exception. Error may be null when the test does not ask why.
    if (Error) *Error = CommandLine.Values().Reason(CommandLine.App(), Mistake);
    return std::nullopt;
  }
  return CommandLine.Options();
}

// The faults the flags made, in order.
std::vector<TFault> Faults(const TSimOptions& Options) {
  // Keeps only the fault of each rule, so that tests can pick faults by their position.
  std::vector<TFault> Made;
  for (const TFaultRule& Rule : Options.Device.Faults.Rules()) Made.push_back(Rule.Fault);
  return Made;
}

TEST(SimOptions, DefaultsArePortTwoPacedAtNineThousandSixHundred) {
  const auto Options = Parse({});
  // The optional is empty after a refusal, so the test has to stop here before it is dereferenced.
  ASSERT_TRUE(Options);
  EXPECT_EQ(Options->Com, 2u);
  EXPECT_TRUE(Options->Device.Paced);
  EXPECT_EQ(Options->Device.BaudRate, 9600u);
  EXPECT_TRUE(Faults(*Options).empty());
  EXPECT_FALSE(Options->Trace);
}

TEST(SimOptions, DeviceAndLineSettings) {
  const auto Options =
      Parse({"--com", "7", "--upper=12", "--lower", "0", "--no-upper", "--seed", "99", "--reject-rate", "0.25",
             "--unpaced", "--ack-turnaround", "5", "--reply-turnaround=40", "--reply-sends", "2", "--trace"});
  ASSERT_TRUE(Options);
  EXPECT_EQ(Options->Com, 7u);
  // --upper and --no-upper do not cancel each other: the cassette is absent and still has its 12
  // notes on record.
  EXPECT_EQ(Options->Device.Notes.Upper.Notes, 12);
  EXPECT_FALSE(Options->Device.Notes.Upper.Present);
  // Zero is a valid count, an empty cassette that is nevertheless present.
  EXPECT_EQ(Options->Device.Notes.Lower.Notes, 0);
  EXPECT_EQ(Options->Device.Notes.Seed, 99u);
  EXPECT_DOUBLE_EQ(Options->Device.Notes.RejectRate, 0.25);
  EXPECT_FALSE(Options->Device.Paced);
  EXPECT_EQ(Options->Device.AckTurnaround, 5ms);
  EXPECT_EQ(Options->Device.ReplyTurnaround, 40ms);
  EXPECT_EQ(Options->Device.MaxReplySends, 2);
  EXPECT_TRUE(Options->Trace);
}

TEST(SimOptions, ReplayOfACapture) {
  const auto Options = Parse({"--replay", "field.pcap", "--replay-speed", "2.5", "--replay-strict"});
  ASSERT_TRUE(Options);
  EXPECT_EQ(Options->Replay.File, "field.pcap");
  EXPECT_DOUBLE_EQ(Options->Replay.Config.Speed, 2.5);
  EXPECT_TRUE(Options->Replay.Config.Strict);
  // Without --replay the name of the capture stays empty.
  EXPECT_EQ(Parse({})->Replay.File, "");
}

TEST(SimOptions, EveryFaultWithItsParameters) {
  const auto Options = Parse({"--nak", "2", "--odd-answer", "1:7F", "--silent", "1", "--bad-bcc", "3", "--split",
                              "1:4:500", "--trailing", "2:5", "--garbage", "1:16:20", "--late-ack", "2:700"});
  ASSERT_TRUE(Options);
  const std::vector<TFault> F = Faults(*Options);
  // Eight flags give eight rules, here in the order of the flags. The exact count is required
  // before the list is indexed.
  ASSERT_EQ(F.size(), 8u);
  EXPECT_EQ(F[0].Kind, TFaultKind::NakFrame);
  EXPECT_EQ(F[0].Times, 2);
  EXPECT_EQ(F[1].Kind, TFaultKind::OddAnswer);
  // The first field is the number of times. The second is read as hexadecimal even without a
  // prefix, so 7F is 127.
  EXPECT_EQ(F[1].Byte, 0x7F);
  EXPECT_EQ(F[2].Kind, TFaultKind::SilentAfterAck);
  EXPECT_EQ(F[3].Kind, TFaultKind::BadBlockCheck);
  EXPECT_EQ(F[3].Times, 3);
  EXPECT_EQ(F[4].Kind, TFaultKind::SplitReply);
  // From 1:4:500, once, after four bytes, with a pause of 500 ms before the rest.
  EXPECT_EQ(F[4].SplitAt, 4u);
  EXPECT_EQ(F[4].Pause, 500ms);
  EXPECT_EQ(F[5].Kind, TFaultKind::TrailingBytes);
  EXPECT_EQ(F[5].Count, 5u);
  EXPECT_EQ(F[6].Kind, TFaultKind::GarbageAfterExchange);
  // From 1:16:20, sixteen bytes sent after 20 ms. Here the middle field is an amount, while for
  // --split it is a position.
  EXPECT_EQ(F[6].Count, 16u);
  EXPECT_EQ(F[6].Pause, 20ms);
  EXPECT_EQ(F[7].Kind, TFaultKind::LateAck);
  EXPECT_EQ(F[7].Times, 2);
  EXPECT_EQ(F[7].Pause, 700ms);
}

// Blanks around a number are taken on either side or both, the same for
// every kind of number.
struct TBlankCase {
  const char* Name;
  std::vector<std::string> Arguments;
  // Picks the one setting the case is about. Everything comes back as double so that one table can
  // hold ports, bytes and fractions; the values used here are exact in a double, which allows a
  // plain comparison for equality.
  double (*Read)(const TSimOptions&);
  double Expected;
};

void PrintTo(const TBlankCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SimOptionsBlanks : public testing::TestWithParam<TBlankCase> {};

TEST_P(SimOptionsBlanks, AroundANumberAreTaken) {
  std::string Error;
  const auto Options = Parse(GetParam().Arguments, &Error);
  // Prints the parser's own reason when a value that should be taken is refused.
  ASSERT_TRUE(Options) << Error;
  EXPECT_EQ(GetParam().Read(*Options), GetParam().Expected);
}

double Com(const TSimOptions& O) { return O.Com; }
double RejectRate(const TSimOptions& O) { return O.Device.Notes.RejectRate; }
// The checked access throws if the flag made no fault, which fails the case instead of reading
// past an empty list.
double FirstFaultTimes(const TSimOptions& O) { return Faults(O).at(0).Times; }
double FirstFaultByte(const TSimOptions& O) { return Faults(O).at(0).Byte; }
double FirstFaultSplitAt(const TSimOptions& O) { return static_cast<double>(Faults(O).at(0).SplitAt); }

// Besides blanks the table fixes other readings of a number: a repeated option takes its last
// value, so --com 3 followed by --com=4 gives 4, and a hexadecimal field may carry its 0x.
const TBlankCase kBlanks[] = {
    {"None", {"--com", "7"}, Com, 7},
    {"Before", {"--com", " 7"}, Com, 7},
    {"After", {"--com", "7 "}, Com, 7},
    {"BothSides", {"--com", "\t7 "}, Com, 7},
    {"AfterEquals", {"--com= 7 "}, Com, 7},
    {"Fraction", {"--reject-rate", " 0.5 "}, RejectRate, 0.5},
    {"FaultCount", {"--nak", "2 "}, FirstFaultTimes, 2},
    {"HexField", {"--odd-answer", "1: 7F "}, FirstFaultByte, 0x7F},
    {"HexFieldWithItsPrefix", {"--odd-answer", "1:0x7f"}, FirstFaultByte, 0x7F},
    {"GivenTwiceTheLastCounts", {"--com", "3", "--com=4"}, Com, 4},
    {"SplitFieldAtTheLongestReplysLastByte", {"--split", " 1 :20"}, FirstFaultSplitAt, 20},
    // Decimal, whatever zeros lead: 062 is sixty-two, never octal fifty.
    {"LeadingZeroIsNotOctal", {"--com", "062"}, Com, 62},
    {"LeadingZeroInAField", {"--split", "1:010"}, FirstFaultSplitAt, 10},
    {"FractionWithoutALeadingDigit", {"--reject-rate", ".5"}, RejectRate, 0.5},
};

INSTANTIATE_TEST_SUITE_P(Simulator, SimOptionsBlanks, testing::ValuesIn(kBlanks),
                         [](const testing::TestParamInfo<TBlankCase>& Info) { return Info.param.Name; });

struct TMistake {
  const char* Name;
  std::vector<std::string> Arguments;
  // Only the beginning is compared. Rows that give just the option check that it is named first
  // and leave the rest of the wording free; rows with a full sentence fix the reason too.
  const char* Begins;  // the error names the argument first, then why
};

void PrintTo(const TMistake& Mistake, std::ostream* Out) { *Out << Mistake.Name; }

class SimOptionsMistake : public testing::TestWithParam<TMistake> {};

TEST_P(SimOptionsMistake, RefusedWithTheArgumentNamed) {
  std::string Error;
  // A command line that is wrongly accepted leaves Error empty, so the next check fails as well
  // and shows that no reason was given.
  EXPECT_FALSE(Parse(GetParam().Arguments, &Error));
  EXPECT_TRUE(Error.starts_with(GetParam().Begins)) << Error;
}

// Several rows sit just past a limit. 18446744073709551678 is 2 to the 64th plus 62, which cut to
// 64 bits would pass as port 62; 4294967296 is one more than 32 bits hold. The longest reply has
// 21 bytes, so a split at 20 still leaves one byte to send and 21 leaves none.
const TMistake kMistakes[] = {
    {"UnknownOption", {"--colour"}, "--colour: unknown option"},
    {"MistypedOption", {"--uper", "3"}, "--uper: unknown option; did you mean --upper?"},
    {"MistypedOptionWithItsValue", {"--garbge=1:2"}, "--garbge: unknown option; did you mean --garbage?"},
    {"NotAnOption", {"7"}, "7: unknown option"},
    {"MissingValue", {"--com"}, "--com needs the number of the COM port to publish"},
    {"PortZero", {"--com", "0"}, "--com"},
    {"PortTooHigh", {"--com", "256"}, "--com"},
    {"NotANumber", {"--upper", "ten"}, "--upper"},
    {"RateAboveOne", {"--reject-rate", "1.5"}, "--reject-rate"},
    {"FaultTimesZero", {"--nak", "0"}, "--nak"},
    {"TooManyFields", {"--trailing", "1:2:3"}, "--trailing"},
    {"OddAnswerThatIsAck", {"--odd-answer", "1:06"}, "--odd-answer"},
    {"OddAnswerThatIsNak", {"--odd-answer", "1:15"}, "--odd-answer"},
    {"OddAnswerBeyondAByte", {"--odd-answer", "1:100"}, "--odd-answer: '100' is not a byte in hexadecimal, 0 to FF"},
    {"OddAnswerNegative", {"--odd-answer", "1:-1"}, "--odd-answer: '-1' is not a byte in hexadecimal, 0 to FF"},
    {"FlagWithValue", {"--trace=yes"}, "--trace takes no value"},
    {"FlagWithATrueValue", {"--stats=1"}, "--stats takes no value"},
    {"OnlyBlanks", {"--com", "  "}, "--com"},
    {"BlankInside", {"--upper", "1 2"}, "--upper"},
    {"SplitBeyondEveryReply", {"--split", "1:21"}, "--split"},
    {"PortInHexadecimal", {"--com", "0x3c"}, "--com: '0x3c' is not a whole decimal number"},
    {"PortThatWouldWrapRoundTo62",
     {"--com", "18446744073709551678"},
     "--com: '18446744073709551678' is not from 1 to 255"},
    {"SeedBeyond32Bits", {"--seed", "4294967296"}, "--seed: '4294967296' is not from 0 to 4294967295"},
    {"FaultCountInHexadecimal", {"--garbage", "1:0x10"}, "--garbage: '0x10' is not a whole decimal number"},
    {"RateInHexadecimal", {"--reject-rate", "0x.8"}, "--reject-rate: '0x.8' is not a number from 0 to 1"},
    {"RateWithAnExponent", {"--reject-rate", "5e-1"}, "--reject-rate: '5e-1' is not a number from 0 to 1"},
    {"RateWithTwoPoints", {"--reject-rate", "0.5.1"}, "--reject-rate: '0.5.1' is not a number from 0 to 1"},
    {"RateOfOnlyAPoint", {"--reject-rate", "."}, "--reject-rate: '.' is not a number from 0 to 1"},
    {"ReplaySpeedZero",
     {"--replay", "a.pcap", "--replay-speed", "0"},
     "--replay-speed: '0' is not a number from 0.001 to 1000"},
    {"ReplaySpeedWithAnExponent",
     {"--replay", "a.pcap", "--replay-speed", "1e3"},
     "--replay-speed: '1e3' is not a number from 0.001 to 1000"},
    {"ReplaySpeedWithoutACapture", {"--replay-speed", "2"}, "--replay-speed requires --replay"},
    {"ReplayStrictWithoutACapture", {"--replay-strict"}, "--replay-strict requires --replay"},
};

// The case's name ends the test's name, so a single mistake can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Simulator, SimOptionsMistake, testing::ValuesIn(kMistakes),
                         [](const testing::TestParamInfo<TMistake>& Info) { return Info.param.Name; });

}  // namespace
