// A burn-in port's tally: figures from replies the device never meant stay
// out of the note counts, commands cut short count for nothing, and the time
// without the device is summed.
#include <gtest/gtest.h>

#include "CommandRecord.h"
#include "MessageCodes.h"
#include "PortTally.h"

namespace {

using namespace std::chrono_literals;

// What the judge makes of a command that reported Lines and returned Result.
TCommandRecord Judged(const std::vector<std::pair<int32_t, std::string>>& Lines, bool Result = true) {
  TCommandJudge Judge(ParseCommandWords({"dispense-both 2 2"}).front());
  for (const auto& [Code, Text] : Lines) Judge.Report(Code, Text);
  return Judge.Judge(Result, 12.5);
}

struct TNoiseCase {
  const char* Name;
  int32_t Code;
  const char* Text;
  bool Meaningless;
};

class ReplyFigures : public testing::TestWithParam<TNoiseCase> {};

TEST_P(ReplyFigures, OutsideTwoDigitsAreCountedApartAndNeverAddedToTheNotes) {
  const TNoiseCase& Case = GetParam();
  TPortTally Tally(3);
  Tally.Add(Judged({{306, "Upper bills. Withdraw:5 Dispensed:4 Rejected:1"}, {110, "Error couse: Good"}}));
  const TCommandRecord Record = Judged({{Case.Code, Case.Text}, {110, "Error couse: Good"}});
  Tally.Add(Record);
  const TPortSummary Summary = Tally.Summary();
  EXPECT_EQ(FiguresMeaningless(Record.Fields), Case.Meaningless);
  EXPECT_EQ(Summary.MeaninglessReplies, Case.Meaningless ? 1u : 0u);
  EXPECT_EQ(Summary.Commands, 2u) << "the command itself still counts";
  if (Case.Meaningless) {
    EXPECT_EQ(Summary.Dispensed, 4);
    EXPECT_EQ(Summary.Rejected, 1);
  } else {
    EXPECT_EQ(Summary.Dispensed, 4 + SumOf(Record.Fields, "dispensed"));
    EXPECT_EQ(Summary.Rejected, 1 + SumOf(Record.Fields, "rejected"));
  }
}

const TNoiseCase kNoise[] = {
    {"NegativeRejectOfOneBillTest", 304, "Rejected lower bills: -438", true},
    {"NegativeWithdraw", 306, "Upper bills. Withdraw:-45 Dispensed:3 Rejected:0", true},
    {"OverNinetyNine", 307, "Lower bills. Withdraw:2 Dispensed:2 Rejected:100", true},
    {"OneCassetteOfTwoIsNoise", 308,
     "Upper/lower bills. Withdraw:2 Dispensed:2 Rejected:0 / Withdraw:2277 Dispensed:1 Rejected:0", true},
    {"BoundsAreFigures", 306, "Upper bills. Withdraw:99 Dispensed:0 Rejected:99", false},
    {"BothCassettes", 308, "Upper/lower bills. Withdraw:2 Dispensed:1 Rejected:1 / Withdraw:3 Dispensed:3 Rejected:0",
     false},
    {"SensorBytesAreNoCounts", 303, "SENSOR0: FF SENSOR1: C8", false},
};

INSTANTIATE_TEST_SUITE_P(Tally, ReplyFigures, testing::ValuesIn(kNoise),
                         [](const testing::TestParamInfo<TNoiseCase>& Info) { return Info.param.Name; });

TEST(Tally, ACommandCutShortCountsForNothing) {
  TPortTally Tally(3);
  const TCommandRecord Record =
      Judged({{MessageCode::kAbandoned, "Command abandoned: stopped before its reply came"}}, false);
  EXPECT_EQ(Record.Outcome, TOutcome::Stopped);
  Tally.Add(Record);
  const TPortSummary Summary = Tally.Summary();
  EXPECT_EQ(Summary.Commands, 0u);
  EXPECT_TRUE(Summary.Failed.empty());
  EXPECT_EQ(Tally.Progress().Failed, 0u);
}

TEST(Tally, OutagesFromTheStartAndLaterAreCountedWithTheirTime) {
  TPortTally Tally(3);
  Tally.NotOpened("COM3 does not exist");
  Tally.OpenFailed();
  Tally.OutageOver(2500ms);
  Tally.Opened();
  Tally.Step("status");
  Tally.DeviceGone("0:07, looking for it every second");
  Tally.Step("status: opening the port");
  EXPECT_EQ(Tally.Progress().State, TPortProgress::TState::Gone);
  EXPECT_EQ(Tally.Progress().Step, "0:07, looking for it every second") << "the line keeps saying the port is gone";
  Tally.OpenFailed();
  Tally.OutageOver(1500ms);
  Tally.Finished();
  EXPECT_EQ(Tally.Progress().State, TPortProgress::TState::Gone) << "gone at the end, and its line says so";

  const TPortSummary Summary = Tally.Summary();
  EXPECT_TRUE(Summary.Opened);
  EXPECT_TRUE(Summary.NotOpenedReason.empty());
  EXPECT_EQ(Summary.Outages, 2u);
  EXPECT_EQ(Summary.FailedOpens, 2u);
  EXPECT_DOUBLE_EQ(Summary.SecondsLost, 4.0);
}

}  // namespace
