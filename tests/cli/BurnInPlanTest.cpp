// The burn-in's port lists, times and progress lines, in-process.
#include <gtest/gtest.h>

#include "BurnInPlan.h"
#include "ProgressView.h"
#include "Quantile.h"
#include "UsageError.h"

namespace {

using std::chrono::seconds;

TEST(PortList, RangesAndSinglePortsInTheOrderGiven) {
  EXPECT_EQ(ParsePortList("2,3,5-8"), (std::vector<unsigned>{2, 3, 5, 6, 7, 8}));
  EXPECT_EQ(ParsePortList("255"), (std::vector<unsigned>{255}));
  EXPECT_EQ(ParsePortList("9,1-2"), (std::vector<unsigned>{9, 1, 2}));
  // Decimal, with blanks around each number, as every number of ours.
  EXPECT_EQ(ParsePortList("42, 44"), (std::vector<unsigned>{42, 44}));
  EXPECT_EQ(ParsePortList(" 010 , 8 - 9 "), (std::vector<unsigned>{10, 8, 9}));
  for (const char* Wrong : {"", "0", "256", "2,", ",2", "3-1", "2,2", "1-3,3", "a", "2-", "-2", "2 3", "0x3c", "2,0x10",
                            "1-0x10", "18446744073709551618"})
    EXPECT_THROW(ParsePortList(Wrong), TUsageError) << Wrong;
}

TEST(Duration, UnitsAddUp) {
  EXPECT_EQ(ParseDuration("90"), seconds(90));
  EXPECT_EQ(ParseDuration("90s"), seconds(90));
  EXPECT_EQ(ParseDuration("45m"), seconds(2700));
  EXPECT_EQ(ParseDuration("2h"), seconds(7200));
  EXPECT_EQ(ParseDuration("1h30m5s"), seconds(5405));
  EXPECT_EQ(ParseDuration(" 010m "), seconds(600));
  EXPECT_EQ(ParseDuration("8784h"), seconds(366 * 24 * 3600));
  // 2^60 + 1 hours are 3,600 seconds more than a multiple of 2^64 seconds.
  for (const char* Wrong : {"", " ", "0", "0s", "h", "2x", "2 h", "-5", "+5", "1.5h", "9999h", "8784h1s", "0x10s",
                            "1152921504606846977h", "18446744073709551617", "99999999999999999999999999s"})
    EXPECT_THROW(ParseDuration(Wrong), TUsageError) << Wrong;
  EXPECT_EQ(ClockText(seconds(62)), "1:02");
  EXPECT_EQ(ClockText(seconds(3723)), "1:02:03");
}

double QuantileOf(const std::vector<double>& Milliseconds, double Q) {
  TTimeQuantiles Times;
  for (double Time : Milliseconds) Times.Add(Time);
  return Times.Quantile(Q);
}

TEST(Quantiles, MedianAndNinetyNinthPercentile) {
  EXPECT_DOUBLE_EQ(QuantileOf({3, 1, 2}, 0.5), 2);
  EXPECT_DOUBLE_EQ(QuantileOf({4, 1, 3, 2}, 0.5), 2.5);
  std::vector<double> Hundred;
  for (int i = 1; i <= 101; ++i) Hundred.push_back(i);
  EXPECT_DOUBLE_EQ(QuantileOf(Hundred, 0.99), 100);
  EXPECT_DOUBLE_EQ(QuantileOf({7}, 0.99), 7);
  EXPECT_DOUBLE_EQ(QuantileOf({}, 0.5), 0);
  // To the microsecond, the summary's hundredth and then some.
  EXPECT_NEAR(QuantileOf({34.0312, 34.0327}, 0.5), 34.03195, 0.0005);
}

// More different microseconds than there are counts: counted in steps, and
// still within the hundredth of a millisecond the summary shows.
TEST(Quantiles, TimesSpreadWiderThanTheCountsStayWithinTheSummarysPrecision) {
  TTimeQuantiles Times;
  for (int Microsecond = 0; Microsecond <= 4 * static_cast<int>(TTimeQuantiles::kMaxCounts); ++Microsecond)
    Times.Add(Microsecond / 1000.0);
  const double Last = 4 * static_cast<double>(TTimeQuantiles::kMaxCounts) / 1000;
  EXPECT_NEAR(Times.Quantile(0.5), Last * 0.5, 0.005);
  EXPECT_NEAR(Times.Quantile(0.99), Last * 0.99, 0.005);
}

TEST(Progress, TimeLeftFromTheDurationOrTheCyclesDoneSoFar) {
  TBurnInPlan Plan;
  Plan.Cycles = 10;
  TPortProgress Port{.Port = 2,
                     .State = TPortProgress::TState::Running,
                     .Cycle = 3,
                     .CyclesDone = 2,
                     .Succeeded = 5,
                     .Failed = 1,
                     .Step = "dispense-both 1 1"};
  EXPECT_EQ(ProgressLine(Port, Plan, seconds(20), false),
            "COM2  cycle 3/10  ok 5  failed 1  elapsed 0:20  left 1:20  now dispense-both 1 1");
  EXPECT_EQ(ProgressLine(Port, Plan, seconds(20), true),
            "COM2  cycle 3/10  ok 5  \033[31mfailed 1\033[0m  elapsed 0:20  left 1:20  now dispense-both 1 1");
  Plan.Cycles.reset();
  Plan.Duration = seconds(3600);
  EXPECT_EQ(ProgressLine(Port, Plan, seconds(20), false),
            "COM2  cycle 3  ok 5  failed 1  elapsed 0:20  left 59:40  now dispense-both 1 1");
  Port.State = TPortProgress::TState::NotOpened;
  Port.Step = "the device is gone";
  EXPECT_EQ(ProgressLine(Port, Plan, seconds(1), false), "COM2  not opened: the device is gone");
}

// Stopped in the middle of its third cycle: while it finishes it says so, and
// its last line counts the cycles the summary counts, not the one cut short.
TEST(Progress, AStoppedPortSaysStoppingThenShowsTheCyclesItCompleted) {
  TBurnInPlan Plan;
  Plan.Cycles = 10;
  TPortProgress Port{.Port = 2,
                     .State = TPortProgress::TState::Stopping,
                     .Cycle = 3,
                     .CyclesDone = 2,
                     .Succeeded = 5,
                     .Failed = 0,
                     .Step = "status"};
  EXPECT_EQ(ProgressLine(Port, Plan, seconds(20), false), "COM2  cycle 3/10  ok 5  failed 0  elapsed 0:20  stopping");
  Port.State = TPortProgress::TState::Done;
  EXPECT_EQ(ProgressLine(Port, Plan, seconds(21), false), "COM2  cycle 2/10  ok 5  failed 0  elapsed 0:21  done");
}

}  // namespace
