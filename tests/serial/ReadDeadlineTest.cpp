// The deadline arithmetic of reads and writes, case by case, on made-up
// moments: nothing here waits.
#include <gtest/gtest.h>

#include <climits>

#include "ReadDeadline.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr int kNone = -1;
const TSteadyTime kStart = TSteadyTime{} + std::chrono::hours(1);
// The fields run interval, read multiplier, read constant, write multiplier, write constant, all
// in milliseconds, as the expected values below bear out.
constexpr TTimeouts kPortTimeouts{300, 0, 400, 0, 400};

TSteadyTime At(int64_t Ms) { return kStart + milliseconds(Ms); }

// Both moments count from kStart. Since kNone is -1, no row can mean a real moment one millisecond
// before the start.
struct TReadCase {
  const char* Name;
  TTimeouts Timeouts;
  uint32_t Count;
  int LastByteMs;      // kNone: no byte has come
  int64_t DeadlineMs;  // kNone: no deadline
};

// With interval 300 and total 400, a byte at 50 gives 350, while one at 200 would give 500 and so
// ends at 400. The multiplier counts the bytes asked for: 10 * 5 + 100 = 150. The last row needs
// more than 32 bits for its product, and the limit stays at UINT32_MAX.
const TReadCase kReadCases[] = {
    {"NothingCameEndsAtTotal", kPortTimeouts, 256, kNone, 400},
    {"EarlyByteEndsAtInterval", kPortTimeouts, 256, 50, 350},
    {"ByteAtStartEndsAtInterval", kPortTimeouts, 1, 0, 300},
    {"LateByteEndsAtTotal", kPortTimeouts, 256, 200, 400},
    {"IntervalMeetsTotal", kPortTimeouts, 14, 100, 400},
    {"IntervalAloneWaitsForFirstByte", {300, 0, 0, 0, 0}, 256, kNone, kNone},
    {"IntervalAloneAfterByte", {300, 0, 0, 0, 0}, 256, 1000, 1300},
    {"TotalAloneIgnoresBytes", {0, 0, 400, 0, 0}, 256, 390, 400},
    {"MultiplierCountsEveryByte", {0, 10, 100, 0, 0}, 5, kNone, 150},
    {"MultiplierWithoutConstant", {0, 10, 0, 0, 0}, 5, kNone, 50},
    {"AllZeroWaitsForever", {}, 256, 10, kNone},
    {"HugeProductHeldToThirtyTwoBits", {0, UINT32_MAX, UINT32_MAX, 0, 0}, UINT32_MAX, kNone, UINT32_MAX},
};

class ReadDeadlineTest : public testing::TestWithParam<TReadCase> {};

TEST_P(ReadDeadlineTest, EarlierOfTotalAndInterval) {
  const TReadCase& Case = GetParam();
  // A byte at 0 is a real arrival and must stay apart from none at all: it starts the interval.
  const std::optional<TSteadyTime> LastByte =
      Case.LastByteMs == kNone ? std::nullopt : std::optional<TSteadyTime>(At(Case.LastByteMs));
  const auto Deadline = ReadDeadline(Case.Timeouts, Case.Count, kStart, LastByte);
  if (Case.DeadlineMs == kNone) {
    EXPECT_FALSE(Deadline.has_value());
  } else {
    ASSERT_TRUE(Deadline.has_value());
    // The cast drops any part of a millisecond, so 400.9 would pass as 400.
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(*Deadline - kStart).count(), Case.DeadlineMs);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadDeadlineTest, testing::ValuesIn(kReadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(WriteDeadline, TotalLimitFromStart) {
  EXPECT_EQ(WriteDeadline(kPortTimeouts, 8, kStart), At(400));
  // 2 * 8 + 10 = 26; in the next check only read limits are set, and they give a write no
  // deadline.
  EXPECT_EQ(WriteDeadline({0, 0, 0, 2, 10}, 8, kStart), At(26));
  EXPECT_FALSE(WriteDeadline({300, 0, 400, 0, 0}, 8, kStart).has_value());
}

struct TPollCase {
  const char* Name;
  std::optional<TSteadyTime> Deadline;
  TSteadyTime Now;
  int Expected;
};

// poll takes -1 as no limit and 0 as no wait. A remainder of 399.8 ms becomes 400 and a single
// microsecond becomes 1, since rounding down would end the wait early.
const TPollCase kPollCases[] = {
    {"NoDeadlineWaitsWithoutLimit", std::nullopt, kStart, -1},
    {"PassedDeadlineDoesNotWait", At(400), At(401), 0},
    {"DeadlineNowDoesNotWait", At(400), At(400), 0},
    {"WholeMilliseconds", At(400), kStart, 400},
    {"FractionRoundsUp", At(400), kStart + microseconds(200), 400},
    {"LastFractionStillWaits", At(400), At(400) - microseconds(1), 1},
    {"BeyondIntRangeHeld", At(int64_t{UINT32_MAX}), kStart, INT_MAX},
};

class PollTimeoutTest : public testing::TestWithParam<TPollCase> {};

TEST_P(PollTimeoutTest, NeverWakesBeforeTheDeadline) {
  const TPollCase& Case = GetParam();
  EXPECT_EQ(PollTimeoutMs(Case.Deadline, Case.Now), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PollTimeoutTest, testing::ValuesIn(kPollCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
