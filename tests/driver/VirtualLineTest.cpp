// The virtual line keeps the read contract of the machine's serial ports;
// every timing test of the driver rests on it. The serial contract
// (tests/serial_contract) holds it to the same cases as the real ports; here,
// what only virtual time can show exactly and what only this line has.
#include <gtest/gtest.h>

#include "DriverBench.h"

namespace {

using namespace std::chrono_literals;

// The values OpenPort sets on the real driver path: a 300 ms interval and 400 ms totals, with both
// multipliers zero.
constexpr TTimeouts kPortTimeouts{300, 0, 400, 0, 400};

struct TDelivery {
  milliseconds At;
  TBytes Bytes;
};

struct TReadCase {
  const char* Name;
  std::vector<TDelivery> Deliveries;
  // Moments on the line's clock, as Ends is, not durations: the failed read begins at 100 ms and
  // ends at 500 after its 400 ms.
  milliseconds Begins;
  uint32_t Count;
  TBytes Read;
  milliseconds Ends;
  bool Fails = false;  // the port fails the read, as a device that is gone does
};

// Bytes already waiting count as having come when the read begins, so two of them at 100 ms end it
// at 400, before the total would at 500. A byte at 10 ms keeps the read open up to and including
// 310 ms: one at 310 is taken, one at 311 is not. Once it is taken, the total ends the read at
// 400.
const TReadCase kReads[] = {
    {"AllWaitingAtTheStart", {{0ms, {1, 2, 3, 4, 5}}}, 100ms, 5, {1, 2, 3, 4, 5}, 100ms},
    {"WaitingBytesCountAsComeAtTheStart", {{0ms, {1, 2}}}, 100ms, 5, {1, 2}, 400ms},
    {"GapOverTheIntervalEndsTheRead", {{10ms, {1}}, {311ms, {2}}}, 0ms, 5, {1}, 310ms},
    {"GapOfExactlyTheInterval", {{10ms, {1}}, {310ms, {2}}}, 0ms, 5, {1, 2}, 400ms},
    {"LaterDeliveryArrivingEarlierComesFirst", {{200ms, {2}}, {100ms, {1}}}, 0ms, 2, {1, 2}, 200ms},
    {"FailedReadWaitsOutTheTotalFirst", {}, 100ms, 5, {}, 500ms, true},
};

class LineRead : public testing::TestWithParam<TReadCase> {};

TEST_P(LineRead, EndsAsThePortTimeoutsSay) {
  const TReadCase& row = GetParam();
  TVirtualLine line;
  const auto handle = line.Open("Com1:");
  ASSERT_TRUE(line.SetTimeouts(handle, kPortTimeouts));
  for (const TDelivery& delivery : row.Deliveries) line.Deliver(delivery.Bytes, delivery.At);
  // All deliveries are queued before the clock moves, so a row can have bytes waiting when its
  // read begins.
  line.Advance(row.Begins);
  if (row.Fails) line.FailNext(TLineOperation::Read);

  TBuffer buffer{};
  uint32_t read = 0;
  ASSERT_EQ(line.Read(handle, buffer.data(), row.Count, read), !row.Fails);

  // A failed read must also leave the count at zero, as its row expects no bytes.
  EXPECT_EQ(TBytes(buffer.begin(), buffer.begin() + read), row.Read);
  EXPECT_EQ(line.Elapsed(), row.Ends);
}

INSTANTIATE_TEST_SUITE_P(VirtualLine, LineRead, testing::ValuesIn(kReads), RowName);

TEST(VirtualLine, PurgeAndErrorClearingSeeOnlyArrivedBytes) {
  TVirtualLine line;
  const auto handle = line.Open("Com1:");
  line.Deliver(TBytes{1, 2}, 0ms);
  line.Deliver(TBytes{3}, 500ms);
  uint32_t waiting = 0;

  ASSERT_TRUE(line.ClearErrors(handle, waiting));
  EXPECT_EQ(waiting, 2u);
  ASSERT_TRUE(line.Purge(handle));
  // Pending includes bytes still on their way. The one due at 500 ms survives the purge at 0 ms,
  // and error clearing doesn't count it until the clock gets there.
  EXPECT_EQ(line.Pending(), 1u);
  line.Advance(500ms);
  ASSERT_TRUE(line.ClearErrors(handle, waiting));
  EXPECT_EQ(waiting, 1u);
}

// Answers from inside the line's own Write call, so the line has to accept a delivery while a
// write is still in progress.
class EchoPeer final : public TLinePeer {
 public:
  void HostWrote(TVirtualLine& Line, std::span<const uint8_t> Bytes, TVirtualTime At) override {
    Line.Deliver(Bytes, At + 2ms);
  }
};

TEST(VirtualLine, WritesAreInstantRecordedAndHandedToThePeer) {
  EchoPeer peer;
  TVirtualLine line(&peer);
  const auto handle = line.Open("Com1:");
  line.Advance(7ms);
  const uint8_t bytes[] = {0x04, 0x50};
  uint32_t written = 0;

  ASSERT_TRUE(line.Write(handle, bytes, 2, written));

  EXPECT_EQ(written, 2u);
  EXPECT_EQ(line.Elapsed(), 7ms);
  ASSERT_EQ(line.Writes().size(), 1u);
  EXPECT_EQ(line.Writes()[0].At, 7ms);
  EXPECT_EQ(line.Writes()[0].Bytes, (TBytes{0x04, 0x50}));
  // The echo is due at 9 ms and the clock stands at 7, so these bytes are queued but not yet
  // arrived.
  EXPECT_EQ(line.Pending(), 2u);
}

TEST(VirtualLine, InjectedFaultsHitTheNextCallsOnly) {
  TVirtualLine line;
  const auto handle = line.Open("Com1:");
  const uint8_t bytes[] = {1, 2, 3};
  uint32_t written = 0;
  line.FailNext(TLineOperation::Write, 2);
  EXPECT_FALSE(line.Write(handle, bytes, 3, written));
  EXPECT_FALSE(line.Write(handle, bytes, 3, written));
  // Set after both failures are used up. It cuts one write to a single byte and still reports
  // success, so only the written count reveals it; the next write is whole again.
  line.ShortWriteNext(1);
  EXPECT_TRUE(line.Write(handle, bytes, 3, written));
  EXPECT_EQ(written, 1u);
  EXPECT_TRUE(line.Write(handle, bytes, 3, written));
  EXPECT_EQ(written, 3u);
}

TEST(VirtualLine, TellsTheNameItWasOpenedBy) {
  TVirtualLine line;
  const auto first = line.Open("Com4:");
  ASSERT_NE(first, TSerialService::kInvalidHandle);
  EXPECT_EQ(line.OpenedName(), "Com4:");
  // The line holds one handle at a time, so the second open depends on this close.
  line.Close(first);
  EXPECT_NE(line.Open("Com5:"), TSerialService::kInvalidHandle);
  EXPECT_EQ(line.OpenedName(), "Com5:");
}

TEST(VirtualLine, WallClockIsADateInDaysToTheMillisecond) {
  TVirtualLine line;
  const double start = line.Now();
  // In microseconds, that is 61,999.999 ms. The wall clock drops the fraction and shows 61,999 ms,
  // and the tolerance of 0.01 ms is tight enough to catch rounding up to 62,000.
  line.Advance(TVirtualTime(61'999'999));
  EXPECT_NEAR((line.Now() - start) * 86'400'000.0, 61'999.0, 0.01);
  // Moves only the date. Elapsed stays where it was, so a deadline measured on it isn't disturbed
  // when the wall clock is set back.
  line.ShiftWallClock(-1h);
  EXPECT_NEAR((line.Now() - start) * 86'400.0, 61.999 - 3600.0, 1e-6);
  EXPECT_EQ(line.Elapsed(), TVirtualTime(61'999'999));
}

}  // namespace
