// The exchange of one command: sends and resends, the device's answer, the
// reply attempts with their deadlines, and the host's ACK or NAK.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "DriverBench.h"

namespace {

using namespace std::chrono_literals;

// What BuildCommand(0x46, {}) has to produce. The last byte is the XOR of the five before it:
// 04^50^02^46^03 = 13.
const TBytes kFrame{0x04, 0x50, 0x02, 0x46, 0x03, 0x13};
// Five payload bytes and five of framing make the 10 that the rows pass as the reply length. This
// table's frames are built in order of definition, so each must stand above whatever copies it.
const TBytes kPayload{'F', 0x00, '0', 0x0A, 0x00};
const TBytes kGood = ReplyFrame(kPayload);
const TBytes kPayload2{'F', 0x00, '1', 0x0B, 0x01};
const TBytes kGood2 = ReplyFrame(kPayload2);
// The spoiled frames carry different payloads, so the dumps in the log show which attempt brought
// which frame.
const TBytes kBad = Spoiled(kGood);
const TBytes kBad2 = Spoiled(kGood2);
const TBytes kBad3 = Spoiled(ReplyFrame({'F', 0x00, '2', 0x0C, 0x02}));
const TBytes kShort = ReplyFrame({'F', '0'});  // 7 bytes of the 10 expected
const TBytes kLongPayload{'F', 0x00, '0', 0x0A, 0x00, 0x31, 0x32};
const TBytes kLong = ReplyFrame(kLongPayload);  // 12 bytes

// Hex has no leading zero. A device that stays silent is reported as "0", just like one that sends
// 00, so the log does not tell the two apart.
TReport Unknown(const char* Hex) {
  return {104, std::string("Dispanser replied with unknown communication command:") + Hex};
}
TReport Dumped(const TBytes& Bytes) { return {2, Dump(Bytes)}; }

// Count must not exceed the size, or the range runs past the end. Head and Tail cut at the same
// place give back the whole: at 4, kGood splits into 01 50 02 46 and the remaining six bytes.
TBytes Head(const TBytes& Bytes, size_t Count) { return TBytes(Bytes.begin(), Bytes.begin() + Count); }
TBytes Tail(const TBytes& Bytes, size_t From) { return TBytes(Bytes.begin() + From, Bytes.end()); }
TBytes Joined(TBytes First, const TBytes& Second) {
  First.insert(First.end(), Second.begin(), Second.end());
  return First;
}

// Log line Line came From to To seconds after the line before it.
struct TGap {
  // Index into the log from 0, so at least 1, as a gap needs a line before it.
  size_t Line;
  double From;
  double To;
};
// The window is 0.4 s wide, as long as one read of a silent line: an attempt's end is noticed only
// when the read in progress returns.
constexpr double kAfterAck[] = {61.0, 61.4};
// Once a NAK has gone out, the attempts left are short ones, even those that follow a time-out:
// BadReplyAndNoResend expects two gaps of this size in a row.
constexpr double kAfterNak[] = {2.0, 2.4};
TGap AfterAck(size_t Line) { return {Line, kAfterAck[0], kAfterAck[1]}; }
TGap AfterNak(size_t Line) { return {Line, kAfterNak[0], kAfterNak[1]}; }

// Script holds one answer for each host write, handshake bytes included, so the answer to a NAK
// stands right after the answer to the frame. Log and Writes must match in full, not just contain
// the listed entries.
struct TExchangeCase {
  const char* Name;
  std::vector<TAnswer> Script;
  uint8_t ReplyLength;
  bool Result;
  std::vector<TReport> Log;
  std::vector<TBytes> Writes;
  std::vector<TGap> Gaps = {};
  TBytes Data = {};                           // the start of FData afterwards (all zero before)
  TBytes Response = {};                       // FResponse afterwards, when given
  std::function<void(TBench&)> Arrange = {};  // anything else done to the line
};

// The wall clock moves by By when the virtual time reaches At.
std::function<void(TBench&)> WallClockShift(milliseconds At, milliseconds By) {
  // Only the wall clock jumps; Elapsed, which the gaps are measured with, runs on. The rows move
  // it an hour either way at 5 s and expect the attempt then running to end within 5.0 to 5.4 s in
  // both directions, while the two later attempts last their usual 61 s.
  return [At, By](TBench& Bench) { Bench.Line.ShiftWallClockAt(At, By); };
}

// From the device's ACK on, every read fails, as on a device that is gone.
void ReadsFailAfterTheAck(TBench& Bench) {
  // The bench's own callback is copied into the lambda before being replaced, so reports still
  // reach Log. Looking it up at call time instead would make the wrapper call itself.
  Bench.Dispenser.OnMessage = [&Bench, log = Bench.Dispenser.OnMessage](int32_t Code, const std::string& Text) {
    log(Code, Text);
    // Armed only at the ACK report, since a read that fails while the first byte is awaited raises
    // an exception and ends the exchange. During the reply attempts failed reads count as silence,
    // and the attempts run to their deadlines.
    if (Code == kAsc.Code) Bench.Line.FailNext(TLineOperation::Read, 1000);
  };
}

// clang-format off
const TExchangeCase kExchanges[] = {
    {"GoodReply", {AckAnd(kGood)}, 10, true, {kAsc, Dumped(kGood), kAckSent}, {kFrame, kAckByte}, {}, kPayload},
    {"AckAndReplyBackToBack", {{{{1ms, Joined(kAckByte, kGood)}}}}, 10, true, {kAsc, Dumped(kGood), kAckSent},
     {kFrame, kAckByte}, {}, kPayload},
    {"NakThenAck", {Reply(0x15), AckAnd(kGood)}, 10, true, {kNsc, kAsc, Dumped(kGood), kAckSent},
     {kFrame, kFrame, kAckByte}, {}, kPayload},
    {"NakToEverySend", {Reply(0x15), Reply(0x15), Reply(0x15)}, 10, false, {kNsc, kNsc, kNsc},
     {kFrame, kFrame, kFrame}},
    {"AckThenSilence", {Reply(0x06)}, 10, false, {kAsc, kTimeout, kTimeout, kTimeout}, {kFrame},
     {AfterAck(1), AfterAck(2), AfterAck(3)}},
    {"ReplyInTwoPiecesJoins", {{{{1ms, kAckByte}, {10ms, Head(kGood, 4)}, {400ms, Tail(kGood, 4)}}}}, 10, true,
     {kAsc, Dumped(kGood), kAckSent}, {kFrame, kAckByte}, {}, kPayload},
    {"BadReplyThenGoodResend", {AckAnd(kBad), Resend(kGood2, 100ms)}, 10, true,
     {kAsc, Dumped(kBad), kNakSent, Dumped(kGood2), kAckSent}, {kFrame, kNakByte, kAckByte}, {}, kPayload2},
    {"BadReplyAndNoResend", {AckAnd(kBad)}, 10, false, {kAsc, Dumped(kBad), kNakSent, kTimeout, kTimeout},
     {kFrame, kNakByte}, {AfterNak(3), AfterNak(4)}},
    {"ThreeBadReplies", {AckAnd(kBad), Resend(kBad2), Resend(kBad3)}, 10, false,
     {kAsc, Dumped(kBad), kNakSent, Dumped(kBad2), kNakSent, Dumped(kBad3), kNakSent},
     {kFrame, kNakByte, kNakByte, kNakByte}, {}, {}, kBad3},
    {"UnknownFirstByte", {Reply(0x1B)}, 10, false, {Unknown("1B")}, {kFrame}, {}, {}, {0x1B}},
    {"ZeroFirstByte", {Reply(0x00)}, 10, false, {Unknown("0")}, {kFrame}},
    {"NoFirstByte", {Silence()}, 10, false, {Unknown("0")}, {kFrame}},
    {"ShortReplyJudgedAtTheDeadline", {AckAnd(kShort)}, 10, true, {kAsc, Dumped(kShort), kAckSent},
     {kFrame, kAckByte}, {AfterAck(1)}, {'F', '0'}},
    {"ShortResendJudgedTwoSecondsAfterNak", {AckAnd(kBad), Resend(kShort)}, 10, true,
     {kAsc, Dumped(kBad), kNakSent, Dumped(kShort), kAckSent}, {kFrame, kNakByte, kAckByte}, {AfterNak(3)},
     {'F', '0'}},
    {"BytesBeyondTheReplyLengthAreJudgedToo", {{{{1ms, kAckByte}, {10ms, Head(kLong, 4)}, {400ms, Tail(kLong, 4)}}}},
     10, true, {kAsc, Dumped(kLong), kAckSent}, {kFrame, kAckByte}, {}, kLongPayload},
    {"FailedAckWriteStillSucceeds", {WithNextWriteFailing(AckAnd(kGood))}, 10, true,
     {kAsc, Dumped(kGood), kAckSent}, {kFrame}, {}, kPayload},
    {"FailedNakWriteStillAttemptsAgain", {WithNextWriteFailing(AckAnd(kBad))}, 10, false,
     {kAsc, Dumped(kBad), kNakSent, kTimeout, kTimeout}, {kFrame}, {AfterNak(3), AfterNak(4)}},
    {"WallClockSetForwardAnHour", {Reply(0x06)}, 10, false, {kAsc, kTimeout, kTimeout, kTimeout}, {kFrame},
     {{1, 5.0, 5.4}, AfterAck(2), AfterAck(3)}, {}, {}, WallClockShift(5000ms, 1h)},
    {"WallClockSetBackAnHour", {Reply(0x06)}, 10, false, {kAsc, kTimeout, kTimeout, kTimeout}, {kFrame},
     {{1, 5.0, 5.4}, AfterAck(2), AfterAck(3)}, {}, {}, WallClockShift(5000ms, -1h)},
    {"RepliesReadsFailingEndAtTheirDeadlines", {Reply(0x06)}, 10, false, {kAsc, kTimeout, kTimeout, kTimeout},
     {kFrame}, {AfterAck(1), AfterAck(2), AfterAck(3)}, {}, {}, ReadsFailAfterTheAck},
};
// clang-format on

class Exchange : public testing::TestWithParam<TExchangeCase> {};

// Three sends answered by NAK end the exchange, and so do three reply attempts without a good
// frame. A bad frame is answered by a NAK, but a time-out uses up an attempt without anything
// being written.
TEST_P(Exchange, LogsWritesAndTimesAsTheProtocolSays) {
  const TExchangeCase& row = GetParam();
  TBench bench;
  bench.Open();
  bench.Device.Script(row.Script);
  // After Open, so that an armed failure strikes during the exchange and not while the port is
  // being opened.
  if (row.Arrange) row.Arrange(bench);
  bench.Dispenser.BuildCommand(0x46, {});

  EXPECT_EQ(bench.Dispenser.Transact(row.ReplyLength), row.Result);

  EXPECT_EQ(bench.Log, row.Log);
  EXPECT_EQ(bench.Written(), row.Writes);
  for (const TGap& gap : row.Gaps) {
    // If the log came out shorter than the row expects, at() inside SecondsBefore throws and ends
    // the test here.
    EXPECT_GE(bench.SecondsBefore(gap.Line), gap.From) << "log line " << gap.Line;
    EXPECT_LE(bench.SecondsBefore(gap.Line), gap.To) << "log line " << gap.Line;
  }
  // Padded with zeros to 16 bytes, so bytes of a rejected reply that leaked into FData would show.
  // ThreeBadReplies expects FData still zero although FResponse holds the last bad frame.
  TBytes data = row.Data;
  data.resize(16, 0x00);
  EXPECT_EQ(Head(TBytes(bench.Dispenser.FData.begin(), bench.Dispenser.FData.end()), 16), data);
  // Needed beside the comparison above: kPayload ends in 00, which the zero padding would hide if
  // the driver dropped it.
  EXPECT_EQ(bench.Dispenser.FDataLength, row.Result ? row.Data.size() : 0u);
  if (!row.Response.empty()) {
    EXPECT_EQ(Head(TBytes(bench.Dispenser.FResponse.begin(), bench.Dispenser.FResponse.end()), row.Response.size()),
              row.Response);
  }
  // The command outlives its exchange, so Transact can be called again without a new BuildCommand.
  EXPECT_EQ(bench.Dispenser.FCommandLength, kFrame.size());
  // The dump of the last attempt that brought bytes stays, whatever came after it.
  const auto lastDump =
      std::find_if(bench.Log.rbegin(), bench.Log.rend(), [](const TReport& R) { return R.Code == 2; });
  // In BadReplyAndNoResend this is still the dump of kBad, although two time-outs follow it. Where
  // no dump was logged, FHexDump has to be empty.
  EXPECT_EQ(bench.Dispenser.FHexDump, lastDump == bench.Log.rend() ? "" : lastDump->Text);
}

// RowName makes each row's Name part of the test name, so names must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Transact, Exchange, testing::ValuesIn(kExchanges), RowName);

TEST(Transact, AckThenSilenceLastsAboutThreeMinutes) {
  TBench bench;
  bench.Open();
  bench.Device.Script({Reply(0x06)});
  bench.Dispenser.BuildCommand(0x46, {});

  EXPECT_FALSE(bench.Dispenser.Transact(10));

  // Three attempts of 61.0 to 61.4 s come to between 183.0 and 184.2 s.
  EXPECT_GE(bench.Line.Elapsed(), 183s);
  EXPECT_LE(bench.Line.Elapsed(), 185s);
}

TEST(Transact, AnAttempt60_9SecondsOldStillReads) {
  TBench bench;
  bench.Open();
  // The attempt begins with the ACK, 1 ms after the frame. The first four
  // reply bytes each come 25 ms into a read, which then ends 300 ms later:
  // the reads of the silence that follows end at 1.3 s, 1.7 s, ... 60.9 s.
  bench.Device.Script({{{{1ms, kAckByte},
                         {26ms, {kGood[0]}},
                         {351ms, {kGood[1]}},
                         {676ms, {kGood[2]}},
                         {1001ms, {kGood[3]}},
                         {61001ms, Tail(kGood, 4)}}}});
  bench.Dispenser.BuildCommand(0x46, {});

  EXPECT_TRUE(bench.Dispenser.Transact(10));

  EXPECT_EQ(bench.Log, (std::vector<TReport>{kAsc, Dumped(kGood), kAckSent}));
  // The last read begins at 60.901 s, gets the six remaining bytes at 61.001 s and returns at
  // 61.301 s; the ACK was logged at 0.001 s.
  EXPECT_DOUBLE_EQ(bench.SecondsBefore(1), 61.3);  // the last read takes the rest and ends by its time-out
  const auto& reads = bench.Line.Reads();
  // Proves that a new read was started when the attempt was already 60.9 s old, which the log
  // alone does not show.
  EXPECT_TRUE(std::any_of(reads.begin(), reads.end(), [](const auto& Read) { return Read.Began == 60901ms; }));
}

struct TRaisedCase {
  const char* Name;
  std::function<void(TBench&)> Arrange;
  const char* Failure;
  std::vector<TReport> Log;
  // Counts what the line recorded: a failed write leaves no entry, while one cut short does.
  // FailedResend therefore expects 1, the first frame alone.
  size_t Writes;
};

// clang-format off
const TRaisedCase kRaised[] = {
    {"FailedPurgeBeforeTheSend",
     [](TBench& Bench) {
       // A byte must be waiting for the driver to purge before a send; on an empty line the armed
       // purge failure would not be reached.
       Bench.Line.Deliver(TBytes{0x1B}, {});
       Bench.Line.FailNext(TLineOperation::Purge);
     },
     "Не удалось очистить порт", {}, 0},
    {"FailedWrite", [](TBench& Bench) { Bench.Line.FailNext(TLineOperation::Write); },
     "Не удалось записать команду в порт", {}, 0},
    {"ShortWrite", [](TBench& Bench) { Bench.Line.ShortWriteNext(3); },
     "Не удалось записать команду в порт до конца", {}, 1},
    {"FailedErrorClearingAfterTheWrite", [](TBench& Bench) { Bench.Line.FailNext(TLineOperation::ClearErrors, 2); },
     "Не удалось сбросить ошибки COM порта", {}, 1},
    {"FailedFirstByteRead", [](TBench& Bench) { Bench.Line.FailNext(TLineOperation::Read); },
     "Не удалось прочитать ответ из порта", {}, 1},
    {"FailedResend", [](TBench& Bench) { Bench.Device.Script({WithNextWriteFailing(Reply(0x15))}); },
     "Не удалось записать команду в порт", {kNsc}, 1},
};
// clang-format on

class RaisedFailure : public testing::TestWithParam<TRaisedCase> {};

TEST_P(RaisedFailure, EndsTheExchangeAtOnce) {
  TBench bench;
  bench.Open();
  GetParam().Arrange(bench);
  bench.Dispenser.BuildCommand(0x46, {});

  // FailureOf returns an empty string when nothing is raised, so an exchange that ends normally
  // fails here too. These failures leave Transact as exceptions, without a line in the log.
  EXPECT_EQ(FailureOf([&] { bench.Dispenser.Transact(10); }), GetParam().Failure);
  EXPECT_EQ(bench.Log, GetParam().Log);
  EXPECT_EQ(bench.Line.Writes().size(), GetParam().Writes);
}

INSTANTIATE_TEST_SUITE_P(Transact, RaisedFailure, testing::ValuesIn(kRaised), RowName);

// A failed error clearing before the send is not fatal: the driver purges and goes on. After the
// write it is, which is why FailedErrorClearingAfterTheWrite arms two failures, the first being
// used up before the send.
TEST(Transact, FailedFirstErrorClearingPurgesAndSendsAnyway) {
  TBench bench;
  bench.Open();
  bench.Line.FailNext(TLineOperation::ClearErrors);
  bench.Device.Script({AckAnd(kGood)});
  bench.Dispenser.BuildCommand(0x46, {});

  EXPECT_TRUE(bench.Dispenser.Transact(10));
  EXPECT_EQ(bench.Line.Purges(), 1);
}

TEST(Transact, BytesLeftFromTheLastCallAreDiscardedBeforeTheNextSend) {
  TBench bench;
  bench.Open();
  // The device sends a stray byte half a second after the host's ACK.
  bench.Device.Script({AckAnd(kGood), {{{500ms, {0x1B}}}}, AckAnd(kGood2)});
  bench.Dispenser.BuildCommand(0x46, {});
  ASSERT_TRUE(bench.Dispenser.Transact(10));
  // Lets the stray byte arrive before the second call. Left on the line, 1B would be taken for the
  // device's answer and end the exchange as an unknown command.
  bench.Line.Advance(1s);
  // LogTimes keeps its old entries, so SecondsBefore no longer matches Log after this.
  bench.Log.clear();

  EXPECT_TRUE(bench.Dispenser.Transact(10));

  EXPECT_EQ(bench.Log, (std::vector<TReport>{kAsc, Dumped(kGood2), kAckSent}));
  // One purge for two calls: the first found nothing waiting and did not purge.
  EXPECT_EQ(bench.Line.Purges(), 1);
}

class LongReplyLength : public testing::TestWithParam<std::pair<int, size_t>> {};

// 300 bytes in two pieces, none of whose first attempts ends in a good check.
TBytes Flood() {
  TBytes bytes(300);
  // Multiplying by 7, which is odd, makes 256 successive bytes all different, so lost or shifted
  // bytes show in the dump.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

TEST_P(LongReplyLength, NeverOverrunsTheResponseBuffer) {
  const uint8_t replyLength = static_cast<uint8_t>(GetParam().first);
  const size_t firstAttempt = GetParam().second;
  const TBytes flood = Flood();
  TBench bench;
  bench.Open();
  bench.Device.Script({{{{1ms, kAckByte}, {10ms, Head(flood, 100)}, {500ms, Tail(flood, 100)}}}});
  bench.Dispenser.BuildCommand(0x46, {});

  // The result is left unchecked, as only the first attempt is under test; what remains of the
  // flood goes to later ones.
  bench.Dispenser.Transact(replyLength);

  // Stops the test before the indexing below could run past the end of the log.
  ASSERT_GE(bench.Log.size(), 3u);
  EXPECT_EQ(bench.Log[1], Dumped(Head(flood, firstAttempt)));
  EXPECT_EQ(bench.Log[2], kNakSent);
}

// Each pair is the reply length and the bytes the first attempt should collect. The first 100
// arrive together, then up to the reply length more are taken, but no more than 255 in all: 100 +
// 128 = 228, 100 + 129 = 229, while 100 + 200 stops at 255.
INSTANTIATE_TEST_SUITE_P(Transact, LongReplyLength,
                         testing::Values(std::pair{128, 228}, std::pair{129, 229}, std::pair{200, 255},
                                         std::pair{255, 255}),
                         [](const auto& Info) { return "ReplyLength" + std::to_string(Info.param.first); });

struct THandshakeCase {
  const char* Name;
  bool (TDispenser::*Send)();
  TReport Sent;
  TBytes Byte;
  // Also the code under which an exception from the callback is reported. For NAK it is 102, which
  // a failed reply read uses too, so only the text separates them.
  int32_t ClosedCode;
};

// clang-format off
const THandshakeCase kHandshakes[] = {
    {"Ack", &TDispenser::SendAck, kAckSent, kAckByte, 101},
    {"Nak", &TDispenser::SendNak, kNakSent, kNakByte, 102},
};
// clang-format on

class Handshake : public testing::TestWithParam<THandshakeCase> {};

TEST_P(Handshake, OnAClosedPortReportsItAndSendsNothing) {
  TBench bench;
  // The bench is not opened, so the port is closed. The inner parentheses are required, because a
  // call binds tighter than .* does.
  EXPECT_FALSE((bench.Dispenser.*GetParam().Send)());
  EXPECT_EQ(bench.Log,
            (std::vector<TReport>{{GetParam().ClosedCode, "COM порт закрыт, выполнение команды RESET не возможно"}}));
  EXPECT_TRUE(bench.Line.Writes().empty());
}

TEST_P(Handshake, OnAnOpenPortReportsAndWritesTheByte) {
  TBench bench;
  bench.Open();
  EXPECT_TRUE((bench.Dispenser.*GetParam().Send)());
  EXPECT_EQ(bench.Log, (std::vector<TReport>{GetParam().Sent}));
  EXPECT_EQ(bench.Written(), (std::vector<TBytes>{GetParam().Byte}));
}

TEST_P(Handshake, DropsAFailedWriteSilently) {
  TBench bench;
  bench.Open();
  bench.Line.FailNext(TLineOperation::Write);
  // True despite the failed write, which is why FailedAckWriteStillSucceeds can expect a good
  // result.
  EXPECT_TRUE((bench.Dispenser.*GetParam().Send)());
  EXPECT_EQ(bench.Log, (std::vector<TReport>{GetParam().Sent}));
}

TEST_P(Handshake, ReportsAFailingCallbackUnderItsOwnCode) {
  TBench bench;
  bench.Open();
  bench.ThrowAtCode = GetParam().Sent.Code;
  EXPECT_FALSE((bench.Dispenser.*GetParam().Send)());
  // The report comes before the write, so a callback that throws keeps the byte from being sent.
  // ThrowAtCode works once, which lets the second report into the log.
  EXPECT_EQ(bench.Log, (std::vector<TReport>{GetParam().Sent, {GetParam().ClosedCode, "the log is full"}}));
  EXPECT_TRUE(bench.Line.Writes().empty());
}

INSTANTIATE_TEST_SUITE_P(Transact, Handshake, testing::ValuesIn(kHandshakes), RowName);

}  // namespace

namespace {

// The text that Transact raises as an exception; GetStatus catches it and reports it under this
// code.
const TReport kReadFailed{102, "Не удалось прочитать ответ из порта"};
const TReport kAbandoned{312, "Command abandoned: stopped before its reply came"};

// A device that goes away: after the ACK, during the first reply attempt or
// the NAK's short one, the line hangs up, and the command ends there; the
// part of a reply that came is shown first, as a reply cut by the time-out
// is.
struct THangUpCase {
  const char* Name;
  std::vector<TAnswer> Script;
  milliseconds HangUp;  // after the frame
  std::vector<TReport> Log;
};

// clang-format off
const THangUpCase kHangUps[] = {
    {"DuringTheReplyWait", {Reply(0x06)}, 5000ms, {{209, "->STATUS"}, kAsc, kReadFailed}},
    {"AfterPartOfTheReply", {{{{1ms, kAckByte}, {10ms, Head(kGood, 4)}}}}, 2000ms,
     {{209, "->STATUS"}, kAsc, Dumped(Head(kGood, 4)), kReadFailed}},
    {"AsPartOfTheReplyComes", {{{{1ms, kAckByte}, {1900ms, Head(kGood, 4)}}}}, 2000ms,
     {{209, "->STATUS"}, kAsc, Dumped(Head(kGood, 4)), kReadFailed}},
    {"DuringTheWaitForAResend", {AckAnd(kBad)}, 1500ms,
     {{209, "->STATUS"}, kAsc, Dumped(kBad), kNakSent, kReadFailed}},
};
// clang-format on

class HangUp : public testing::TestWithParam<THangUpCase> {};

// Unlike reads that merely fail, which wait out their deadlines, a hang-up ends the command at
// once, with no further attempt and no NAK for the part that came. These rows run GetStatus, so
// their logs begin with its own line.
TEST_P(HangUp, EndsTheCommandWithTheReadFailureAtOnce) {
  const THangUpCase& row = GetParam();
  TBench bench;
  bench.Open();
  bench.Device.Script(row.Script);
  const TVirtualTime Sent = bench.Line.Elapsed();
  // Only sets the moment of the hang-up, so DeviceGone is still false on the next line.
  bench.Line.HangUpAt(Sent + row.HangUp);
  EXPECT_FALSE(bench.Dispenser.DeviceGone());

  EXPECT_FALSE(bench.Dispenser.GetStatus());
  EXPECT_TRUE(bench.Dispenser.DeviceGone()) << "a caller can tell the loss from a silent device";
  bench.Dispenser.ClosePort();
  EXPECT_FALSE(bench.Dispenser.DeviceGone()) << "no port, nothing gone";

  // Compared after ClosePort, so it also shows that closing the port reported nothing.
  EXPECT_EQ(bench.Log, row.Log);
  // No attempt waits for a device that is gone: the read that saw the
  // hang-up ends the command then.
  EXPECT_EQ(bench.Line.Elapsed() - Sent, row.HangUp);
}

INSTANTIATE_TEST_SUITE_P(Command, HangUp, testing::ValuesIn(kHangUps), RowName);

TEST(Command, StopEndsTheReplyWaitAtTheNextLookAndHoldsUntilTheNextOpen) {
  TBench bench;
  bench.Open();
  bench.Device.Script({Reply(0x06)});
  std::optional<TVirtualTime> askedAt;
  bench.Dispenser.OnWait = [&](const TWaitReport& Report) {
    // Asks once, and well into the wait for the reply. The request is made from inside the
    // driver's own callback, while GetStatus is still running.
    if (!askedAt && Report.Step == TDriverStep::AwaitingReply && Report.SecondsLeft < 50) {
      askedAt = bench.Line.Elapsed();
      bench.Dispenser.RequestStop();
    }
  };

  EXPECT_FALSE(bench.Dispenser.GetStatus());

  ASSERT_TRUE(askedAt);
  EXPECT_EQ(bench.Log, (std::vector<TReport>{{209, "->STATUS"}, kAsc, kAbandoned}));
  // At most one read of a silent line: the request does not interrupt a read but is seen when it
  // returns.
  EXPECT_LE(bench.Line.Elapsed() - *askedAt, 400ms);
  EXPECT_EQ(bench.Written(), std::vector<TBytes>{kFrame}) << "the host answered after the stop";

  // A later command sends nothing; the next OpenPort takes the request back.
  bench.Log.clear();
  EXPECT_FALSE(bench.Dispenser.GetStatus());
  EXPECT_EQ(bench.Log, (std::vector<TReport>{{209, "->STATUS"}, kAbandoned}));
  // Still the one frame from the first command.
  EXPECT_EQ(bench.Written().size(), 1u);
  bench.Dispenser.OnWait = nullptr;
  bench.Open();
  // The first frame used up the old script's only answer, so the device would stay silent without
  // a new one.
  bench.Device.Script({AckAnd(kGood)});
  EXPECT_TRUE(bench.Dispenser.GetStatus());
}

}  // namespace
