// A burn-in port's tally: figures from replies the device never meant stay
// out of the note counts, commands cut short count for nothing, the time
// without the device is summed, and the commands' times take bounded memory.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <random>

#include "CommandRecord.h"
#include "PortTally.h"

namespace {

using namespace std::chrono_literals;

// What the judge makes of a command whose driver reported Result and
// returned Returned.
TCommandRecord Judged(const TCommandResult& Result, bool Returned = true) {
  TCommandJudge Judge(ParseCommandWords({"dispense-both 2 2"}).front());
  Judge.Reported(Result);
  return Judge.Judge(Returned, 12.5);
}

// A decoded reply with these figures and the error cause "Good".
TCommandResult Decoded(std::vector<TResultField> Fields) {
  TCommandResult Result;
  Result.Outcome = TCommandOutcome::Good;
  Result.Decoded = true;
  Result.Fields = std::move(Fields);
  Result.CauseCharacter = Cause::Good;
  Result.Cause = FindErrorCause(Cause::Good);
  return Result;
}

struct TNoiseCase {
  const char* Name;
  std::vector<TResultField> Fields;
  bool Meaningless;
};

class ReplyFigures : public testing::TestWithParam<TNoiseCase> {};

TEST_P(ReplyFigures, OutsideTwoDigitsAreCountedApartAndNeverAddedToTheNotes) {
  const TNoiseCase& Case = GetParam();
  TPortTally Tally(3);
  Tally.Add(Judged(Decoded({{"withdraw", 5}, {"dispensed", 4}, {"rejected", 1}})));
  const TCommandRecord Record = Judged(Decoded(Case.Fields));
  Tally.Add(Record);
  const TPortSummary Summary = Tally.Summary();
  EXPECT_EQ(FiguresMeaningless(Record.Fields), Case.Meaningless);
  EXPECT_EQ(Summary.MeaninglessReplies, Case.Meaningless ? 1u : 0u);
  EXPECT_EQ(Summary.Commands, 2u) << "the command itself still counts";
  if (Case.Meaningless) {
    EXPECT_EQ(Summary.Dispensed, 4);
    EXPECT_EQ(Summary.Rejected, 1);
  } else {
    EXPECT_EQ(Summary.Dispensed, 4 + SumOf(Record.Fields, TFigureRole::Dispensed));
    EXPECT_EQ(Summary.Rejected, 1 + SumOf(Record.Fields, TFigureRole::Rejected));
  }
}

const TNoiseCase kNoise[] = {
    {"NegativeRejectOfOneBillTest", {{"rejected", -438}}, true},
    {"NegativeWithdraw", {{"withdraw", -45}, {"dispensed", 3}, {"rejected", 0}}, true},
    {"OverNinetyNine", {{"withdraw", 2}, {"dispensed", 2}, {"rejected", 100}}, true},
    {"OneCassetteOfTwoIsNoise",
     {{"upper_withdraw", 2},
      {"upper_dispensed", 2},
      {"upper_rejected", 0},
      {"lower_withdraw", 2277},
      {"lower_dispensed", 1},
      {"lower_rejected", 0}},
     true},
    {"BoundsAreFigures", {{"withdraw", 99}, {"dispensed", 0}, {"rejected", 99}}, false},
    {"BothCassettes",
     {{"upper_withdraw", 2},
      {"upper_dispensed", 1},
      {"upper_rejected", 1},
      {"lower_withdraw", 3},
      {"lower_dispensed", 3},
      {"lower_rejected", 0}},
     false},
    {"SensorBytesAreNoCounts", {{"sensor0", 0xFF}, {"sensor1", 0xC8}}, false},
};

INSTANTIATE_TEST_SUITE_P(Tally, ReplyFigures, testing::ValuesIn(kNoise),
                         [](const testing::TestParamInfo<TNoiseCase>& Info) { return Info.param.Name; });

TEST(Tally, ACommandCutShortCountsForNothing) {
  TPortTally Tally(3);
  TCommandResult Stopped;
  Stopped.Outcome = TCommandOutcome::Stopped;
  const TCommandRecord Record = Judged(Stopped, false);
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

// The median and 99th percentile of sorted Times, between the two nearest ranks.
double QuantileOfSorted(const std::vector<double>& Times, double Q) {
  const double Rank = Q * static_cast<double>(Times.size() - 1);
  const auto Below = static_cast<size_t>(Rank);
  const double Above = Times[std::min(Below + 1, Times.size() - 1)];
  return Times[Below] + (Above - Times[Below]) * (Rank - static_cast<double>(Below));
}

// A burn-in that runs for days: a port's tally keeps its commands' times in
// memory that does not grow with their number, and still gives their median
// and 99th percentile to within half the hundredth of a millisecond the
// summary shows. The times spread as a loaded port's do: most exchanges
// quick, some after a resend, a few after the reply's time-outs.
TEST(Tally, AMillionCommandTimesTakeBoundedMemoryAndKeepTheirMedianAndP99) {
  std::mt19937 Random(25);
  std::uniform_real_distribution<double> Kind(0, 1);
  std::normal_distribution<double> Quick(35, 2), Resent(440, 1), TimedOut(1230, 3);
  std::vector<double> Times(1000000);
  for (double& Time : Times) {
    const double Which = Kind(Random);
    Time = Which < 0.98 ? Quick(Random) : Which < 0.995 ? Resent(Random) : TimedOut(Random);
  }
  TCommandRecord Record = Judged(Decoded({}));
  TPortTally Tally(3);
  // Large blocks are mapped on their own, outside the heap's count.
  const auto Allocated = [] { return ::mallinfo2().uordblks + ::mallinfo2().hblkhd; };
  const size_t Before = Allocated();
  for (const double Time : Times) {
    Record.Milliseconds = Time;
    Tally.Add(Record);
  }
  const size_t Grown = Allocated() - Before;
  EXPECT_LT(Grown, size_t{1} << 20) << "bytes for a million times";
  const TPortSummary Summary = Tally.Summary();
  std::sort(Times.begin(), Times.end());
  EXPECT_EQ(Summary.Commands, Times.size());
  EXPECT_NEAR(Summary.MedianMs, QuantileOfSorted(Times, 0.5), 0.005);
  EXPECT_NEAR(Summary.P99Ms, QuantileOfSorted(Times, 0.99), 0.005);
}

}  // namespace
