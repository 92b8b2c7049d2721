// Each rule of the protocol broken once, by one side, in virtual time: the
// monitor flags exactly that rule; a clean session flags nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "MonitorRecorder.h"
#include "WireHelpers.h"

namespace {

using namespace std::chrono_literals;
using TBytes = std::vector<uint8_t>;
using TMs = std::chrono::milliseconds;

// One piece of traffic as it crosses the line: who sent it, when in virtual time, and its bytes. A
// chunk need not be a whole frame.
struct TChunk {
  TSide From;
  TMs At;
  TBytes Bytes;
};

TChunk Host(TMs At, TBytes Bytes) { return {TSide::Host, At, std::move(Bytes)}; }
TChunk Device(TMs At, TBytes Bytes) { return {TSide::Device, At, std::move(Bytes)}; }

// The end mark goes in before the block check is computed, so the check covers lead, payload and
// end mark. A five-byte payload makes a frame of ten bytes: three of lead, five of payload, the
// end mark and the check.
TBytes ReplyFrame(const TBytes& Payload) {
  TBytes Frame = Payload;
  Frame.insert(Frame.begin(), std::begin(Wire::kReplyLead), std::end(Wire::kReplyLead));
  Frame.push_back(Wire::kEtx);
  Frame.push_back(Bcc(Frame, Frame.size()));
  return Frame;
}
// Inverting the last byte always changes the block check and leaves the rest of the frame intact,
// so nothing but that check can fail. The frame is taken by value, so the shared constants keep
// their good bytes.
TBytes Spoiled(TBytes Frame) {
  Frame.back() ^= 0xFF;
  return Frame;
}
// Head and Tail with the same number cut a frame into two pieces that add up to the whole. The
// number must not exceed the frame's length.
TBytes Head(const TBytes& Bytes, size_t Count) { return TBytes(Bytes.begin(), Bytes.begin() + Count); }
TBytes Tail(const TBytes& Bytes, size_t From) { return TBytes(Bytes.begin() + From, Bytes.end()); }

const TBytes kAck{Wire::kAck};
const TBytes kNak{Wire::kNak};
const TBytes kStatus = CommandFrame(Wire::Command::Status);
// The third payload byte is the cause: '0' is decoded as Good, and the UnknownCause row puts 'z'
// in its place.
const TBytes kGoodStatus = ReplyFrame({'F', 0x00, '0', 0x0A, 0x00});
const TBytes kBadStatus = Spoiled(kGoodStatus);
TBytes DispenseUpper(int Count) { return CommandFrame(Wire::Command::DispenseUpper, Digits(Count)); }
// Nine payload bytes make a frame of 14, which the clean session delivers in halves of 7.
const TBytes kDispensed5 = ReplyFrame({'E', '0', '5', '0', '5', '0', '0', '0', '0'});

// The status request, answered and taken, from At on.
std::vector<TChunk> CleanStatus(TMs At) {
  // Ends with the host's ACK 25 ms after At, so the exchange is complete and another command may
  // follow without overlapping it.
  return {Host(At, kStatus), Device(At + 5ms, kAck), Device(At + 20ms, kGoodStatus), Host(At + 25ms, kAck)};
}

// A session and the full list of rules it must break. One fault can lead to more than one entry:
// in BadReplyAcked the device's wrong block check is flagged first, then the host's ACK of it.
struct TRuleCase {
  const char* Name;
  // Must hold at least one chunk, as the test reads the last one's time, and the chunks must be in
  // time order.
  std::vector<TChunk> Session;
  std::vector<std::string> Flagged;  // the rules, in the order they were broken
};

// Times are not shifted, so Second has to be written with times after the end of First.
std::vector<TChunk> Joined(std::vector<TChunk> First, const std::vector<TChunk>& Second) {
  First.insert(First.end(), Second.begin(), Second.end());
  return First;
}

// clang-format off
const TRuleCase kRules[] = {
    {"Clean", Joined(Joined(CleanStatus(0ms), {
         // a NAKed frame sent again, a dispense that takes 60 s, its reply in two pieces
         Host(100ms, DispenseUpper(5)), Device(105ms, kNak), Host(110ms, DispenseUpper(5)), Device(115ms, kAck),
         Device(130ms, kDispensed5), Host(135ms, kAck),
         Host(200ms, DispenseUpper(5)), Device(205ms, kAck), Device(60'000ms, Head(kDispensed5, 7)),
         Device(60'200ms, Tail(kDispensed5, 7)), Host(60'205ms, kAck)}),
         CleanStatus(61'000ms)), {}},
    {"HostBlockCheck", {Host(0ms, Spoiled(kStatus)), Device(5ms, kNak)}, {"block-check"}},
    {"ReplyBlockCheck", {Host(0ms, kStatus), Device(5ms, kAck), Device(20ms, kBadStatus), Host(25ms, kNak),
                         Device(35ms, kGoodStatus), Host(40ms, kAck)}, {"block-check"}},
    {"FrameLength", {Host(0ms, CommandFrame(Wire::Command::Status, {'0'})), Device(5ms, kNak)}, {"frame-length"}},
    {"ShortReply", {Host(0ms, kStatus), Device(5ms, kAck), Device(20ms, ReplyFrame({'F', '0'})),
                    Host(61'100ms, kAck)}, {"frame-length"}},
    {"CountAbove60", {Host(0ms, DispenseUpper(61)), Device(5ms, kNak)}, {"count-range"}},
    {"BothCountsZero", {Host(0ms, CommandFrame(Wire::Command::DispenseUpperLower, {'0', '0', '0', '0'})),
                        Device(5ms, kNak)}, {"count-range"}},
    {"CommandBeforeReply", Joined({Host(0ms, kStatus), Device(5ms, kAck)}, CleanStatus(100ms)), {"command-overlap"}},
    {"FourSends", {Host(0ms, kStatus), Device(5ms, kNak), Host(10ms, kStatus), Device(15ms, kNak),
                   Host(20ms, kStatus), Device(25ms, kNak), Host(30ms, kStatus), Device(35ms, kNak)},
     {"too-many-sends"}},
    {"FourReplyAttempts", {Host(0ms, kStatus), Device(5ms, kAck), Device(20ms, kBadStatus), Host(25ms, kNak),
                           Device(35ms, kBadStatus), Host(40ms, kNak), Device(50ms, kBadStatus), Host(55ms, kNak),
                           Device(65ms, kBadStatus)},
     {"block-check", "block-check", "block-check", "too-many-reply-attempts"}},
    {"GoodReplyNaked", {Host(0ms, kStatus), Device(5ms, kAck), Device(20ms, kGoodStatus), Host(25ms, kNak),
                        Device(35ms, kGoodStatus), Host(40ms, kAck)}, {"good-reply-naked"}},
    {"BadReplyAcked", {Host(0ms, kStatus), Device(5ms, kAck), Device(20ms, kBadStatus), Host(25ms, kAck)},
     {"block-check", "bad-reply-acked"}},
    {"LateAck", {Host(0ms, kStatus), Device(450ms, kAck), Device(465ms, kGoodStatus)}, {"late-answer"}},
    {"GapInReply", {Host(0ms, kStatus), Device(5ms, kAck), Device(20ms, Head(kGoodStatus, 4)),
                    Device(330ms, Tail(kGoodStatus, 4)), Host(335ms, kAck)}, {"reply-gap"}},
    {"ReplyAfter61Seconds", {Host(0ms, kStatus), Device(5ms, kAck), Device(61'100ms, kGoodStatus),
                             Host(61'105ms, kAck)}, {"late-reply"}},
    {"ReplyAfter2SecondsFromNak", {Host(0ms, kStatus), Device(5ms, kAck), Device(20ms, kBadStatus), Host(25ms, kNak),
                                   Device(2'100ms, kGoodStatus), Host(2'105ms, kAck)}, {"block-check", "late-reply"}},
    {"UnknownCause", {Host(0ms, kStatus), Device(5ms, kAck), Device(20ms, ReplyFrame({'F', 0x00, 'z', 0x0A, 0x00})),
                      Host(25ms, kAck)}, {"unknown-cause"}},
};
// clang-format on

void PrintTo(const TRuleCase& Case, std::ostream* Out) { *Out << Case.Name; }

class MonitorRules : public testing::TestWithParam<TRuleCase> {};

// The whole list is compared, so an extra deviation fails a row as surely as a missing one. Rows
// near a limit show both sides of it: the clean session pauses 200 ms inside a reply and passes,
// while GapInReply pauses from 20 to 330 ms, which is 310 ms, and is flagged.
TEST_P(MonitorRules, FlagsExactlyTheRulesBroken) {
  TMonitorRecorder Recorder;
  for (const TChunk& Chunk : GetParam().Session) Recorder.Monitor.Feed(Chunk.From, Chunk.At, Chunk.Bytes);
  // Finishing 1 ms after the last chunk adds next to no waiting. HostBlockCheck, for one, stops at
  // the NAK at 5 ms and is closed at 6 ms, long before a silence could become a deviation of its
  // own.
  Recorder.Monitor.Finish(GetParam().Session.back().At + 1ms);
  EXPECT_EQ(Recorder.RuleNames(), GetParam().Flagged);
}

// The prefix makes this suite Monitor/MonitorRules, so the plain test below can use the name
// MonitorRules without a clash.
INSTANTIATE_TEST_SUITE_P(Monitor, MonitorRules, testing::ValuesIn(kRules),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Each deviation names the side that broke the rule and when.
TEST(MonitorRules, DeviationTellsSideTimeAndFigures) {
  // The reply's first four bytes come at 20 ms and the rest at 420 ms, a gap of 400 ms against the
  // 300 allowed.
  TMonitorRecorder Recorder;
  Recorder.Monitor.Feed(TSide::Host, 0ms, kStatus);
  Recorder.Monitor.Feed(TSide::Device, 5ms, kAck);
  Recorder.Monitor.Feed(TSide::Device, 20ms, Head(kGoodStatus, 4));
  Recorder.Monitor.Feed(TSide::Device, 420ms, Tail(kGoodStatus, 4));
  ASSERT_EQ(Recorder.Deviations.size(), 1u);
  const TDeviation& Gap = Recorder.Deviations[0];
  EXPECT_EQ(Gap.By, TSide::Device);
  // The deviation is dated by the arrival of the late bytes, not by the moment the interval ran
  // out at 320 ms.
  EXPECT_EQ(Gap.Time, 420ms);
  // Looks for the two figures alone, so the sentence around them can be reworded.
  EXPECT_NE(Gap.Words.find("400"), std::string::npos) << Gap.Words;
  EXPECT_NE(Gap.Words.find("300"), std::string::npos) << Gap.Words;
}

// The host waits its deadlines out: the lines it writes then come from the
// monitor as the time passes, without another byte.
TEST(MonitorDecoding, SilentDeviceTimesOutThreeAttempts) {
  // The device acknowledges the request and then says nothing more; time moves through Advance
  // alone.
  TMonitorRecorder Recorder;
  Recorder.Monitor.Feed(TSide::Host, 0ms, kStatus);
  Recorder.Monitor.Feed(TSide::Device, 5ms, kAck);
  // This is 59.995 s after the ACK, still within the wait for a reply, so the request and its ACK
  // are the only lines so far.
  Recorder.Monitor.Advance(60'000ms);
  EXPECT_EQ(Recorder.FramedReports().size(), 2u);
  // One long step must run through every deadline inside it: three attempts time out in this
  // single call, and each writes its own line.
  Recorder.Monitor.Advance(200'000ms);
  const TReport Timeout{107, "Timeout of response is over"};
  EXPECT_EQ(Recorder.FramedReports(),
            (std::vector<TReport>{{209, "->STATUS"}, {150, "<-ASC"}, Timeout, Timeout, Timeout}));
  ASSERT_EQ(Recorder.Exchanges.size(), 1u);
  EXPECT_EQ(Recorder.Exchanges[0].Outcome, TCommandOutcome::NoReply);
  // The rule is flagged once for the exchange, although the timeout line appears three times.
  EXPECT_EQ(Recorder.RuleNames(), std::vector<std::string>{"late-reply"});
}

// Bytes that make no frame are shown, each once and in order, between the
// frames they came among; a frame split over chunks is still one frame.
TEST(MonitorDecoding, BytesOutsideFramesAreShownNeverDropped) {
  // Stray bytes come from both sides, before, between and after frames. The host's three stray
  // bytes directly precede its request, which itself arrives as two bytes and then the rest 1 ms
  // later, so the monitor has to find where the frame starts and wait for its end.
  TMonitorRecorder Recorder;
  Recorder.Monitor.Feed(TSide::Device, 0ms, TBytes{0x55, 0xAA});
  Recorder.Monitor.Feed(TSide::Host, 1ms, TBytes{0x04, 0x50, 0x99});
  Recorder.Monitor.Feed(TSide::Host, 2ms, Head(kStatus, 2));
  Recorder.Monitor.Feed(TSide::Host, 3ms, Tail(kStatus, 2));
  Recorder.Monitor.Feed(TSide::Device, 4ms, kAck);
  Recorder.Monitor.Feed(TSide::Device, 5ms, kGoodStatus);
  Recorder.Monitor.Feed(TSide::Device, 5ms, TBytes{0x31, 0x32});
  Recorder.Monitor.Feed(TSide::Host, 6ms, kAck);
  Recorder.Monitor.Finish(7ms);
  std::vector<std::string> Shown;
  // Raw lines get a prefix that sets them apart from framed ones. A space is added after the colon
  // unless the text brings its own, so both kinds compare in one form.
  for (const TDecodedLine& Line : Recorder.Lines)
    Shown.push_back((Line.Framed ? "" : "raw ") + std::string(SideName(Line.From)) + " " + std::to_string(Line.Code) +
                    " :" + (Line.Text.starts_with(" ") ? "" : " ") + Line.Text);
  // The reply's bytes are shown when the frame arrives, but its meaning, codes 303 and 110,
  // follows the host's ACK. That is why the stray 31 32, sent before the ACK, stands between them.
  EXPECT_EQ(Shown, (std::vector<std::string>{
                       "raw device 1 : 55 AA",
                       "raw host 1 : 4 50 99",
                       "host 209 : ->STATUS",
                       "device 150 : <-ASC",
                       "device 2 : 1 50 2 46 0 30 A 0 3 " + HexByte(kGoodStatus.back()),
                       "raw device 1 : 31 32",
                       "host 211 : ->ASC",
                       "device 303 : SENSOR0: A SENSOR1: 0",
                       "device 110 : Error couse: Good",
                   }));
  // Bytes outside frames are shown but break no rule by themselves.
  EXPECT_TRUE(Recorder.Deviations.empty());
}

}  // namespace
