// Numbers on kesmar-cli's command line, through the program: decimal
// whatever zeros lead (062 is COM62, never octal COM50), no other base, blanks
// around a number taken, and a usage error on standard error for anything
// else, before any port is opened.
#include <gtest/gtest.h>

#include <algorithm>

#include "CliFixture.h"

namespace {

TEST_F(CliTest, APortNumberWithALeadingZeroIsReadInDecimal) {
  // Only port 62 has a simulator. If 062 were read as octal, the program would look for COM50 and
  // the run would fail.
  StartSim(62);
  const TCliRun Dispensed = RunCli({"--com", "062", "dispense-upper 5"});
  EXPECT_EQ(Dispensed.Status, 0) << Dispensed.Err;
  const std::vector<std::string> Lines = Dispensed.OutLines();
  EXPECT_NE(std::find(Lines.begin(), Lines.end(), "306 : Upper bills. Withdraw:5 Dispensed:5 Rejected:0"), Lines.end())
      << Dispensed.Out;
  const TCliRun Blanks = RunCli({"--com", " 62 ", "status"});
  EXPECT_EQ(Blanks.Status, 0) << Blanks.Err;
  // The totals cover both runs: one dispense and one status make 2 commands, and the 5 notes come
  // from the first. This shows that " 62 " reached the same device as "062".
  const TSimStats Sim = StopSim(62);
  EXPECT_EQ(Sim.Commands, 2);
  EXPECT_EQ(Sim.Dispensed, 5);
}

// The sequence holds a single command, so the number of commands equals the number of cycles: 10
// on each port, where an octal 010 would give 8. The blank after the comma in the port list must
// be accepted as well.
TEST_F(CliTest, BurnInPortListAndCyclesAreReadInDecimal) {
  for (unsigned Port : {42u, 44u}) StartSim(Port);
  const TCliRun Run = RunCli({"burn-in", "--com", "42, 44", "--cycles", "010", "--sequence", "status"});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  for (unsigned Port : {42u, 44u}) EXPECT_EQ(StopSim(Port).Commands, 10) << "COM" << Port << ": 010 cycles are ten";
}

struct TMistakeCase {
  const char* Name;
  std::vector<std::string> Arguments;
  // It has to be the complete message up to " (see --help)", because the test joins the three
  // parts and looks for them as one piece.
  const char* Reason;  // what standard error says, after "kesmar-cli: "
};

// GoogleTest finds this function by the type of its argument and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const TMistakeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CliNumberMistake : public CliTest, public testing::WithParamInterface<TMistakeCase> {};

// No simulator is started for these cases, so the refusal has to come from the arguments alone.
// Standard output must stay empty, which keeps the error out of the way of a program that reads
// the results.
TEST_P(CliNumberMistake, IsAUsageErrorOnStandardError) {
  const TCliRun Run = RunCli(GetParam().Arguments);
  EXPECT_EQ(Run.Status, 2) << Run.Err;
  EXPECT_EQ(Run.Out, "");
  // The ending is part of the search, so a hint too many fails as surely as one that is missing:
  // "--colour: unknown option" must be followed directly by " (see --help)", with no "did you
  // mean" in between.
  EXPECT_NE(Run.Err.find(std::string("kesmar-cli: ") + GetParam().Reason + " (see --help)\n"), std::string::npos)
      << Run.Err;
}

// The huge values are chosen to look valid after an overflow. 18446744073709551678 is 2^64 + 62,
// which 64 bits would cut to port 62. In the duration, 2^60 hours times 3600 is a multiple of
// 2^64, so only the one extra hour would be left. A range check made after the conversion would
// let both through.
const TMistakeCase kMistakes[] = {
    {"PortInHexadecimal", {"--com", "0x3c", "status"}, "--com: '0x3c' is not a whole decimal number"},
    {"PortNotANumber", {"--com", "2x", "status"}, "--com: '2x' is not a whole decimal number"},
    {"PortThatWouldWrapRoundTo62",
     {"--com", "18446744073709551678", "status"},
     "--com: '18446744073709551678' is not from 1 to 255"},
    {"PortLeftOut", {"status", "--com"}, "--com needs the number of the COM port the dispenser is on"},
    {"CountInHexadecimal",
     {"--com", "4", "dispense-upper 0x5"},
     "dispense-upper: the note count '0x5' is not a whole decimal number"},
    {"SubcommandMistyped", {"port"}, "'port' is not a command; did you mean ports?"},
    {"OptionMistyped",
     {"--kep-going", "--com", "4", "status"},
     "--kep-going: unknown option; did you mean --keep-going?"},
    {"BurnInOptionMistyped",
     {"burn-in", "--com", "2", "--sequence", "status", "--cycle", "3"},
     "--cycle: unknown option; did you mean --cycles?"},
    {"OptionUnknown", {"--colour", "--com", "4", "status"}, "--colour: unknown option"},
    {"CheckInHexadecimal", {"ports", "--check", "0x3"}, "--check: '0x3' is not a whole decimal number"},
    {"CheckLeftOut", {"ports", "--check"}, "ports --check needs the number of the COM port to check"},
    {"BurnInPortInHexadecimal",
     {"burn-in", "--com", "2,0x3", "--sequence", "status"},
     "COM port '0x3' is not a whole decimal number"},
    {"BurnInPortsLeftOut",
     {"burn-in", "--sequence", "status", "--com"},
     "burn-in --com needs the COM ports, e.g. 2,3,5-8"},
    {"CyclesInHexadecimal",
     {"burn-in", "--com", "2", "--sequence", "status", "--cycles", "0x10"},
     "--cycles: '0x10' is not a whole decimal number"},
    {"PauseInHexadecimal",
     {"burn-in", "--com", "2", "--sequence", "status", "--pause", "0x10"},
     "--pause: '0x10' is not a whole decimal number"},
    {"ProgressEveryBeyondADay",
     {"burn-in", "--com", "2", "--sequence", "status", "--progress-every", "86401"},
     "--progress-every: '86401' is not from 1 to 86400"},
    // 2^60 + 1 hours would wrap round to one hour.
    {"DurationThatWouldWrapRound",
     {"burn-in", "--com", "2", "--sequence", "status", "--duration", "1152921504606846977h"},
     "'1152921504606846977h' is not a time such as 90s, 45m, 2h or 1h30m (up to a year)"},
    {"DurationEmpty",
     {"burn-in", "--com", "2", "--sequence", "status", "--duration", ""},
     "'' is not a time such as 90s, 45m, 2h or 1h30m (up to a year)"},
};

// Each Name becomes part of a test name, so it must be unique in the table and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cli, CliNumberMistake, testing::ValuesIn(kMistakes),
                         [](const testing::TestParamInfo<TMistakeCase>& Info) { return Info.param.Name; });

}  // namespace
