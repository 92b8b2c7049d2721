// What the driver tells OnWait during a call: each step, the send or reply
// attempt it is on, and the time left until the attempt's own deadline. Run
// in virtual time: the three 61 s attempts after an ACK take microseconds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "DriverBench.h"

namespace {

using namespace std::chrono_literals;

const TBytes kGood = ReplyFrame({'F', 0x00, '0', 0x0A, 0x00});
const TBytes kBad = Spoiled(kGood);

struct TSeen {
  TWaitReport Report;
  TVirtualTime At;
  size_t LinesBefore;  // log lines reported before it
};

// A step with its count, as a display shows it: "attempt 2 of 3".
struct TStep {
  TDriverStep Step;
  int Number;
  int Of;
  bool operator==(const TStep&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TStep& Step) {
  return Out << "step " << static_cast<int>(Step.Step) << " " << Step.Number << " of " << Step.Of;
}

// The steps in the order they were first reported, each once in a row.
std::vector<TStep> Steps(const std::vector<TSeen>& Seen) {
  std::vector<TStep> steps;
  for (const TSeen& seen : Seen) {
    const TStep step{seen.Report.Step, seen.Report.Number, seen.Report.Of};
    if (steps.empty() || !(steps.back() == step)) steps.push_back(step);
  }
  return steps;
}

constexpr TStep Send(int N) { return {TDriverStep::SendingCommand, N, 3}; }
constexpr TStep Answer(int N) { return {TDriverStep::AwaitingAnswer, N, 3}; }
constexpr TStep Attempt(int N) { return {TDriverStep::AwaitingReply, N, 3}; }
constexpr TStep kAckStep{TDriverStep::SendingAck, 0, 0};
constexpr TStep kNakStep{TDriverStep::SendingNak, 0, 0};

struct TWaitCase {
  const char* Name;
  std::vector<TAnswer> Script;
  std::vector<TStep> Steps;
  std::vector<double> Deadlines;  // of each reply attempt, seconds after it began
};

const TWaitCase kWaits[] = {
    {"GoodReply", {AckAnd(kGood)}, {Send(1), Answer(1), Attempt(1), kAckStep}, {61}},
    {"AckThenSilence", {Reply(0x06)}, {Send(1), Answer(1), Attempt(1), Attempt(2), Attempt(3)}, {61, 61, 61}},
    {"BadReplyAndNoResend",
     {AckAnd(kBad)},
     {Send(1), Answer(1), Attempt(1), kNakStep, Attempt(2), Attempt(3)},
     {61, 2, 2}},
    {"NakThenAck", {Reply(0x15), AckAnd(kGood)}, {Send(1), Answer(1), Send(2), Answer(2), Attempt(1), kAckStep}, {61}},
    {"NakToEverySend",
     {Reply(0x15), Reply(0x15), Reply(0x15)},
     {Send(1), Answer(1), Send(2), Answer(2), Send(3), Answer(3)},
     {}},
    {"NoFirstByte", {Silence()}, {Send(1), Answer(1)}, {}},
};

class WaitReports : public testing::TestWithParam<TWaitCase> {};

TEST_P(WaitReports, NameEachStepAndCountDownToTheDriversDeadlines) {
  const TWaitCase& row = GetParam();
  TBench bench;
  bench.Open();
  bench.Device.Script(row.Script);
  std::vector<TSeen> seen;
  bench.Dispenser.OnWait = [&](const TWaitReport& Report) {
    seen.push_back({Report, bench.Line.Elapsed(), bench.Log.size()});
  };
  bench.Dispenser.BuildCommand(0x46, {});
  bench.Dispenser.Transact(10);

  EXPECT_EQ(Steps(seen), row.Steps);
  // Every report of attempt k points at the same moment: its start plus the
  // deadline (61 s after an ACK, 2 s once a NAK went out), to the clock's
  // millisecond; reports come at least once a second until it ends.
  std::vector<double> deadlines;
  int attempt = 0;
  TVirtualTime start{}, previous{};
  for (const TSeen& s : seen) {
    if (s.Report.Step != TDriverStep::AwaitingReply) continue;
    if (s.Report.Number != attempt) {
      attempt = s.Report.Number;
      start = s.At;
      deadlines.push_back(s.Report.SecondsLeft);
    } else {
      EXPECT_LE(s.At - previous, 1s) << "attempt " << attempt;
    }
    const double since = std::chrono::duration<double>(s.At - start).count();
    EXPECT_NEAR(since + s.Report.SecondsLeft, deadlines.back(), 0.001) << "attempt " << s.Report.Number;
    EXPECT_GT(s.Report.SecondsLeft, 0.0);
    previous = s.At;
  }
  EXPECT_EQ(deadlines, row.Deadlines);
  // An attempt that timed out ended at its first look past the deadline its
  // last report counted down to.
  for (size_t line = 0; line < bench.Log.size(); ++line) {
    if (bench.Log[line] != kTimeout) continue;
    const TSeen* lastReport = nullptr;
    for (const TSeen& s : seen)
      if (s.Report.Step == TDriverStep::AwaitingReply && s.LinesBefore <= line) lastReport = &s;
    ASSERT_NE(lastReport, nullptr);
    const double after = std::chrono::duration<double>(bench.LogTimes[line] - lastReport->At).count();
    EXPECT_GE(after, lastReport->Report.SecondsLeft);
    EXPECT_LE(after, lastReport->Report.SecondsLeft + 0.4);
  }
}

TEST_P(WaitReports, LeaveTheLogTheWritesAndTheResultAsTheyAre) {
  const TWaitCase& row = GetParam();
  auto run = [&row](bool Watched) {
    auto bench = std::make_unique<TBench>();
    bench->Open();
    bench->Device.Script(row.Script);
    int reports = 0;
    if (Watched) bench->Dispenser.OnWait = [&reports](const TWaitReport&) { ++reports; };
    bench->Dispenser.BuildCommand(0x46, {});
    const bool result = bench->Dispenser.Transact(10);
    EXPECT_EQ(reports > 0, Watched);
    return std::make_tuple(result, bench->Log, bench->LogTimes, bench->Written(), bench->Line.Elapsed());
  };
  EXPECT_EQ(run(true), run(false));
}

INSTANTIATE_TEST_SUITE_P(Transact, WaitReports, testing::ValuesIn(kWaits), RowName);

TEST(WaitReports, OpenAndRawReadNameTheirSteps) {
  TBench bench;
  std::vector<TDriverStep> steps;
  bench.Dispenser.OnWait = [&](const TWaitReport& Report) { steps.push_back(Report.Step); };
  bench.Dispenser.FPortNumber = 3;
  ASSERT_TRUE(bench.Dispenser.OpenPort());
  bench.Dispenser.ReadPort();
  EXPECT_EQ(steps, (std::vector<TDriverStep>{TDriverStep::OpeningPort, TDriverStep::ReadingPort}));
}

}  // namespace
