// The driver against the virtual dispenser on the virtual line, in virtual
// time: every command end to end, then every fault the device can make.
#include <gtest/gtest.h>

#include "Frame.h"
#include "LineDispenser.h"
#include "SevenCommands.h"
#include "WireHelpers.h"

namespace {

using namespace std::chrono_literals;

// Compares two records of each exchange: the reports the driver logs and the bytes that crossed
// the line. The bench connects device, line and driver and opens the port, so a test body starts
// ready to send. The command table runs without faults; the fault table injects one, sends a
// status request and then a second one to show that the line has recovered. Time passes only on
// the line, so minutes of timeouts cost no real waiting.
const TReport kAsc{150, "<-ASC"};
const TReport kAckSent{211, "->ASC"};
const TReport kGood{110, "Error couse: Good"};

// Not a testing::Test itself, so that fixtures with and without a parameter can both add it beside
// their own gtest base.
class VirtualLineBench {
 protected:
  explicit VirtualLineBench(const TVirtualDispenserConfig& Config = {})
      : Device(Config), Line(&Device), Driver(Line, Line) {
    Log.Attach(Driver);
    Driver.FPortNumber = 2;
    // An ASSERT cannot stand in a constructor, because it returns from the function; a failed open
    // is recorded and the test goes on.
    EXPECT_TRUE(Driver.OpenPort());
  }

  std::vector<uint8_t> Sent(TDirection Direction) const { return BytesSent(Device.Wire(), Direction); }

  // Members are built in this order: Line takes the address of Device and Driver refers to Line,
  // so each must follow what it uses.
  TLineDispenser Device;
  TVirtualLine Line;
  TDispenser Driver;
  TReportLog Log;
};

class CommandOnVirtualLine : public VirtualLineBench, public testing::TestWithParam<TCommandCase> {};

TEST_P(CommandOnVirtualLine, FullLogAndWireBytes) {
  const TCommandCase& Case = GetParam();
  ASSERT_TRUE(Case.Run(Driver));
  const std::vector<uint8_t> Reply = BuildReplyFrame(Case.ReplyPayload);
  EXPECT_EQ(Log.Reports,
            (std::vector<TReport>{
                Case.Outgoing, kAsc, {2, HexDump(Reply.data(), Reply.size())}, kAckSent, Case.Result, kGood}));
  // The host sends the frame and then a single ACK for the reply; the device sends its ACK for the
  // frame and then the reply.
  std::vector<uint8_t> HostBytes = Case.Frame;
  HostBytes.push_back(Wire::kAck);
  EXPECT_EQ(Sent(TDirection::HostToDevice), HostBytes);
  std::vector<uint8_t> DeviceBytes{Wire::kAck};
  DeviceBytes.insert(DeviceBytes.end(), Reply.begin(), Reply.end());
  EXPECT_EQ(Sent(TDirection::DeviceToHost), DeviceBytes);
  EXPECT_TRUE(Device.Device().Idle());
}

INSTANTIATE_TEST_SUITE_P(Simulator, CommandOnVirtualLine, testing::ValuesIn(SevenCommands()), CommandName);

// ---- Faults, with the status request --------------------------------------

struct TFaultCase {
  const char* Name;
  TFault Fault;
  bool Result;
  // Report codes of the first request, in order; the request sent after the fault has the same
  // fixed list for every row.
  std::vector<int32_t> Codes;
  size_t FramesWritten;
};

void PrintTo(const TFaultCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FaultOnVirtualLine : public VirtualLineBench, public testing::TestWithParam<TFaultCase> {};

TEST_P(FaultOnVirtualLine, DriverLogsWhatTheDeviceDid) {
  const TFaultCase& Case = GetParam();
  Device.Inject(Case.Fault);
  EXPECT_EQ(Driver.GetStatus(), Case.Result);
  EXPECT_EQ(Log.Codes(), Case.Codes);
  size_t Frames = 0;
  // Lone ACK and NAK bytes are writes of one byte, so only longer writes count as frames.
  for (const TVirtualLine::TWrite& Write : Line.Writes()) Frames += Write.Bytes.size() > 1;
  EXPECT_EQ(Frames, Case.FramesWritten);
  // Whatever the fault left behind, the next command goes through.
  Log.Reports.clear();
  // Gives late bytes of the fault time to arrive before the next command is sent.
  Line.Advance(1s);
  EXPECT_TRUE(Driver.GetStatus());
  EXPECT_EQ(Log.Codes(), (std::vector<int32_t>{209, 150, 2, 211, 303, 110}));
}

// A NAK from the device makes the driver write the frame again, three times at most: NakThrice has
// three 151s and three frames. A bad block check is answered with a NAK instead, so
// BadBlockCheckThrice has three pairs of 2 and 212 but one frame.
const TFaultCase kFaults[] = {
    {"NakOnce", TFault::NakFrames(1), true, {209, 151, 150, 2, 211, 303, 110}, 2},
    {"NakThrice", TFault::NakFrames(3), false, {209, 151, 151, 151}, 3},
    {"OddAnswer", TFault::OddAnswers(1, 0x1B), false, {209, 104}, 1},
    {"SilentAfterAck", TFault::SilentAfterAcks(1), false, {209, 150, 107, 107, 107}, 1},
    {"BadBlockCheckOnce", TFault::BadBlockChecks(1), true, {209, 150, 2, 212, 2, 211, 303, 110}, 1},
    {"BadBlockCheckThrice", TFault::BadBlockChecks(3), false, {209, 150, 2, 212, 2, 212, 2, 212}, 1},
    {"SplitReply", TFault::SplitReplies(1, 4, 350ms), true, {209, 150, 2, 211, 303, 110}, 1},
    {"TrailingBytes", TFault::TrailingBytes(1, 3), true, {209, 150, 2, 211, 303, 110}, 1},
    {"GarbageAfterExchange", TFault::Garbage(1, 8, 50ms), true, {209, 150, 2, 211, 303, 110}, 1},
};

INSTANTIATE_TEST_SUITE_P(Simulator, FaultOnVirtualLine, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<TFaultCase>& Info) { return Info.param.Name; });

class FaultDetailOnVirtualLine : public VirtualLineBench, public testing::Test {};

TEST_F(FaultDetailOnVirtualLine, OddAnswerByteIsInTheLog) {
  Device.Inject(TFault::OddAnswers(1, 0x1B));
  Driver.GetStatus();
  EXPECT_EQ(Log.Reports.back(), (TReport{104, "Dispanser replied with unknown communication command:1B"}));
}

TEST_F(FaultDetailOnVirtualLine, SilenceAfterAckTakesThreeReplyAttemptsOfSixtyOneSeconds) {
  Device.Inject(TFault::SilentAfterAcks(1));
  const TVirtualTime Start = Line.Elapsed();
  EXPECT_FALSE(Driver.GetStatus());
  // Three attempts of 61 seconds make 183; the upper bound leaves 3 seconds for the rest of the
  // exchange.
  EXPECT_GE(Line.Elapsed() - Start, 183s);
  EXPECT_LE(Line.Elapsed() - Start, 186s);
}

TEST_F(FaultDetailOnVirtualLine, SplitReplyIsJoinedIntoOneDump) {
  Device.Inject(TFault::SplitReplies(1, 4, 350ms));
  ASSERT_TRUE(Driver.GetStatus());
  const std::vector<uint8_t> Reply = BuildReplyFrame(SevenCommands()[0].ReplyPayload);
  EXPECT_EQ(Log.Reports[2], (TReport{2, HexDump(Reply.data(), Reply.size())}));
}

TEST_F(FaultDetailOnVirtualLine, StaleBytesArePurgedBeforeTheNextSend) {
  Device.Inject(TFault::TrailingBytes(1, 3));
  ASSERT_TRUE(Driver.GetStatus());
  Line.Advance(100ms);
  Device.SendUnprompted(Line, {0xEE, 0xEE});
  Line.Advance(100ms);
  // Without bytes waiting here the test would prove nothing about the purge.
  ASSERT_GT(Line.Pending(), 0u);
  Log.Reports.clear();
  ASSERT_TRUE(Driver.Purge());
  // The second report is what the driver made of the first byte after its frame; a stale 0xEE
  // taken for the answer would show here in place of the ACK.
  EXPECT_EQ(Log.Reports[1], kAsc) << "the stale bytes did not pass for the device's answer";
  EXPECT_GT(Line.Purges(), 0);
}

}  // namespace
