// When reads alone make a line gone: empty reads, each back far sooner than
// its time-out, one after another. On made-up moments: nothing here waits.
#include <gtest/gtest.h>

#include <vector>

#include "EmptyReadWatch.h"

namespace {

using std::chrono::milliseconds;

constexpr int64_t kNoDeadline = -1;
constexpr int64_t kTimeout = 400;  // the driver's total read time-out

struct TRead {
  int64_t TookMs;
  uint32_t Count;
  int64_t DeadlineMs = kTimeout;  // after the read began; kNoDeadline: none
};

const TRead kQuickEmpty{0, 0};
const TRead kTimedOut{kTimeout, 0};

struct TWatchCase {
  const char* Name;
  std::vector<TRead> Reads;
  std::vector<bool> Gone;  // after each read
};

const TWatchCase kWatchCases[] = {
    {"QuickEmptyReadsInARowMakeItGone", {kQuickEmpty, kQuickEmpty, kQuickEmpty}, {false, false, true}},
    {"AndItStaysGone", {kQuickEmpty, kQuickEmpty, kQuickEmpty, kQuickEmpty}, {false, false, true, true}},
    {"ReadsThatWaitTheirTimeOutAreSilence", {kTimedOut, kTimedOut, kTimedOut, kTimedOut}, {false, false, false, false}},
    {"ABytePutsTheCountBack",
     {kQuickEmpty, kQuickEmpty, {0, 1}, kQuickEmpty, kQuickEmpty, kQuickEmpty},
     {false, false, false, false, false, true}},
    {"AReadThatWaitedPutsTheCountBack",
     {kQuickEmpty, kQuickEmpty, kTimedOut, kQuickEmpty, kQuickEmpty},
     {false, false, false, false, false}},
    {"UnderAQuarterOfTheTimeOutIsQuick", {{99, 0}, {99, 0}, {99, 0}}, {false, false, true}},
    {"AQuarterIsNotQuick", {{100, 0}, {100, 0}, {100, 0}}, {false, false, false}},
    {"TheTimeOutOfEachReadCounts", {{20, 0, 100}, {20, 0, 100}, {20, 0, 100}}, {false, false, true}},
    // Such a read may return at once with nothing by its own settings.
    {"AReadWithoutATotalTimeOutIsNotJudged",
     {{0, 0, kNoDeadline}, {0, 0, kNoDeadline}, {0, 0, kNoDeadline}, {0, 0, kNoDeadline}},
     {false, false, false, false}},
};

class EmptyReadWatch : public testing::TestWithParam<TWatchCase> {};

TEST_P(EmptyReadWatch, TellsAGoneLineFromASilentOne) {
  TEmptyReadWatch Watch;
  TSteadyTime Clock = TSteadyTime{} + std::chrono::hours(1);
  std::vector<bool> Gone;
  for (const TRead& Read : GetParam().Reads) {
    const TSteadyTime Start = Clock;
    Clock += milliseconds(Read.TookMs);
    const auto Deadline =
        Read.DeadlineMs == kNoDeadline ? std::nullopt : std::optional(Start + milliseconds(Read.DeadlineMs));
    Gone.push_back(Watch.LineGone(Start, Clock, Deadline, Read.Count));
  }
  EXPECT_EQ(Gone, GetParam().Gone);
}

INSTANTIATE_TEST_SUITE_P(Reads, EmptyReadWatch, testing::ValuesIn(kWatchCases),
                         [](const testing::TestParamInfo<TWatchCase>& Info) { return Info.param.Name; });

}  // namespace
