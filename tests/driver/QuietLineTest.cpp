// The wait for a quiet line after a failed exchange: what it drains, how it
// reports it, and every way it ends, in virtual time.
#include <gtest/gtest.h>

#include <functional>

#include "DriverBench.h"

namespace {

using namespace std::chrono_literals;

// Nine payload bytes make a 14-byte frame. It is defined ahead of kQuietCases because objects at
// namespace scope in one source file are initialised in order, and the rows copy it.
const TBytes kLateReply = ReplyFrame({'E', '0', '2', '0', '2', '0', '0', '0', '0'});

// Count must not exceed the size of Bytes. Head and Tail cut at the same index give back the
// whole, so a reply can be split over two deliveries without losing or repeating a byte.
TBytes Head(const TBytes& Bytes, size_t Count) { return TBytes(Bytes.begin(), Bytes.begin() + Count); }
TBytes Tail(const TBytes& Bytes, size_t From) { return TBytes(Bytes.begin() + From, Bytes.end()); }

// Puts the ACK and the reply in one delivery, which a single read takes. Delivered 400 ms apart,
// they need two reads and give two log lines.
TBytes AckThen(const TBytes& Reply) {
  TBytes Bytes = kAckByte;
  Bytes.insert(Bytes.end(), Reply.begin(), Reply.end());
  return Bytes;
}

// Byte after byte from From on, Every apart, for For.
std::function<void(TBench&)> Stream(milliseconds From, milliseconds Every, milliseconds For) {
  // The parameters are captured by value, since the function runs long after Stream has returned.
  return [=](TBench& Bench) {
    // The end is exclusive: 0 ms, every 350 ms, for 10000 ms gives 29 bytes, the last at 9800 ms.
    // Every must be above zero or the loop doesn't end.
    for (milliseconds At = From; At < From + For; At += Every) {
      const uint8_t Byte = 0x5A;
      Bench.Line.Deliver(std::span(&Byte, 1), At);
    }
  };
}

std::function<void(TBench&)> Arrives(const TBytes& Bytes, milliseconds At) {
  // Capturing the reference by value copies the bytes themselves, so a temporary passed in may be
  // gone by the time the row runs.
  return [=](TBench& Bench) { Bench.Line.Deliver(Bytes, At); };
}

std::function<void(TBench&)> Both(std::function<void(TBench&)> First, std::function<void(TBench&)> Second) {
  return [=](TBench& Bench) {
    First(Bench);
    Second(Bench);
  };
}

struct TQuietCase {
  const char* Name;
  // Runs on an open port before the clock and the reads are noted. Its times count from the line's
  // start.
  std::function<void(TBench&)> Arrange;
  TQuietLine Outcome;
  std::vector<TReport> Log;
  // Four reads are the bound. A flood fills four buffers of 256 bytes, 1024 in all at one per
  // millisecond, the last arriving at 1023 ms.
  size_t Reads;  // the reads that brought bytes or ended by their time-outs
  // A read ends 300 ms after its last byte or 400 ms after it began. In the trickle row the bytes
  // at 0, 350, 700 and 1050 ms end the reads at 300, 650, 1000 and 1350 ms. Four failed reads take
  // 400 ms each, hence 1600.
  milliseconds Took;
};

// clang-format off
const TQuietCase kQuietCases[] = {
    {"QuietLineTakesOneEmptyRead", [](TBench&) {}, TQuietLine::Quiet, {}, 1, 400ms},
    {"LateAnswerIsDrainedAndReportedAsARawRead", Arrives(AckThen(kLateReply), 100ms), TQuietLine::Quiet,
     {{1, Dump(AckThen(kLateReply))}}, 2, 100ms + 300ms + 400ms},
    {"ReplyLongAfterItsAckIsDrainedToo", Both(Arrives(kAckByte, 100ms), Arrives(kLateReply, 500ms)),
     TQuietLine::Quiet, {{1, Dump(kAckByte)}, {1, Dump(kLateReply)}}, 3, 500ms + 300ms + 400ms},
    {"FloodEndsAfterTheBoundsReads", Stream(0ms, 1ms, 10000ms), TQuietLine::StillBusy,
     {{1, Dump(TBytes(256, 0x5A))}, {1, Dump(TBytes(256, 0x5A))}, {1, Dump(TBytes(256, 0x5A))},
      {1, Dump(TBytes(256, 0x5A))}}, 4, 1023ms},
    {"TrickleEndsAfterTheBoundsReads", Stream(0ms, 350ms, 10000ms), TQuietLine::StillBusy,
     {{1, Dump(TBytes(1, 0x5A))}, {1, Dump(TBytes(1, 0x5A))}, {1, Dump(TBytes(1, 0x5A))},
      {1, Dump(TBytes(1, 0x5A))}}, 4, 1350ms},
    {"ReadsThatFailEndAfterTheBound", [](TBench& B) { B.Line.FailNext(TLineOperation::Read, 100); },
     TQuietLine::StillBusy, {}, 0, 1600ms},
    {"LateAnswerInThreeReadsStillEndsQuiet",
     Both(Arrives(kAckByte, 100ms), Both(Arrives(Head(kLateReply, 6), 500ms), Arrives(Tail(kLateReply, 6), 850ms))),
     TQuietLine::Quiet, {{1, Dump(kAckByte)}, {1, Dump(Head(kLateReply, 6))}, {1, Dump(Tail(kLateReply, 6))}}, 4,
     850ms + 300ms + 400ms},
    {"DeviceGoneEndsTheWait", Both(Arrives(kAckByte, 100ms), [](TBench& B) { B.Line.HangUpAt(200ms); }),
     TQuietLine::Gone, {{1, Dump(kAckByte)}}, 1, 200ms + 400ms},
    {"StopRequestEndsTheWaitUnread", [](TBench& B) { B.Dispenser.RequestStop(); }, TQuietLine::Stopped, {}, 0, 0ms},
    {"ClosedPortIsNotRead", [](TBench& B) { B.Dispenser.ClosePort(); }, TQuietLine::Gone, {}, 0, 0ms},
};
// clang-format on

class QuietLine : public testing::TestWithParam<TQuietCase> {};

TEST_P(QuietLine, DrainsReportsAndEnds) {
  const TQuietCase& Row = GetParam();
  TBench Bench;
  Bench.Open();
  std::vector<TDriverStep> Steps;
  Bench.Dispenser.OnWait = [&Steps](const TWaitReport& Report) { Steps.push_back(Report.Step); };
  // Must follow Open, because one row closes the port again.
  Row.Arrange(Bench);
  const TVirtualTime Start = Bench.Line.Elapsed();
  const size_t ReadsBefore = Bench.Line.Reads().size();

  EXPECT_EQ(Bench.Dispenser.AwaitQuietLine(), Row.Outcome);

  EXPECT_EQ(Bench.Log, Row.Log);
  EXPECT_EQ(Bench.Line.Reads().size() - ReadsBefore, Row.Reads);
  EXPECT_EQ(Bench.Line.Elapsed() - Start, Row.Took);
  EXPECT_TRUE(Bench.Line.Writes().empty()) << "the wait sends nothing";
  // Passes with no steps at all, so a row that ends without reading needs no case of its own.
  for (TDriverStep Step : Steps) EXPECT_EQ(Step, TDriverStep::AwaitingQuiet);
}

INSTANTIATE_TEST_SUITE_P(Driver, QuietLine, testing::ValuesIn(kQuietCases), RowName);

TEST(QuietLineBuffers, TheLastCommandsReplyStaysAsItWas) {
  TBench Bench;
  Bench.Open();
  const TBytes Reply = ReplyFrame({'F', 0x00, '0', 0x0A, 0x00});
  Bench.Device.Script({AckAnd(Reply)});
  // A complete exchange first, so that the buffers compared below hold a real reply and not just
  // their initial zeros.
  ASSERT_TRUE(Bench.Dispenser.GetStatus());
  const TBuffer Response = Bench.Dispenser.FResponse;
  const TBuffer Data = Bench.Dispenser.FData;
  const std::string HexDump = Bench.Dispenser.FHexDump;
  // Deliver takes an absolute time and the exchange may have moved the clock, so the delay is
  // added to the present moment.
  Bench.Line.Deliver(kLateReply, Bench.Line.Elapsed() + 50ms);

  EXPECT_EQ(Bench.Dispenser.AwaitQuietLine(), TQuietLine::Quiet);

  // Only the last line is looked at, because GetStatus has already put its own reports in the log.
  EXPECT_EQ(Bench.Log.back(), (TReport{1, Dump(kLateReply)}));
  EXPECT_EQ(Bench.Dispenser.FResponse, Response);
  EXPECT_EQ(Bench.Dispenser.FResponseLength, Reply.size());
  EXPECT_EQ(Bench.Dispenser.FData, Data);
  EXPECT_EQ(Bench.Dispenser.FHexDump, HexDump);
}

}  // namespace
