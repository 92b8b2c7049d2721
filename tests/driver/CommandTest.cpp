// The seven commands on the virtual line: their counts, frames, outgoing
// lines, decoded results and error causes, and what each logs when the
// device or the port lets it down.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <tuple>

#include "DriverBench.h"

namespace {

using namespace std::chrono_literals;
using TRun = std::function<bool(TDispenser&)>;

const TReport kRejected{106, "No correct required value of bills"};
const TReport kPortClosed{102, "COM порт закрыт, выполнение команды невозможно"};

// One row for each command, shared by the tests of good replies, faults and short replies. A
// change to a row therefore reaches all of them.
struct TCommandCase {
  const char* Name;
  TRun Run;
  // The bytes 04 50 02, the command letter, any counts as two ASCII digits each, 03, and a check
  // byte that is the XOR of all the bytes before it. For the status command 04^50^02^46^03 = 13.
  TBytes Frame;
  TReport Outgoing;
  TBytes Payload;  // of a good reply, as long as the command expects
  // The lines after the host's ACK: first the result line with the figures, then the line of the
  // error cause.
  std::vector<TReport> Decoded;
};

// clang-format off
const std::vector<TCommandCase> kCommands = {
    {"GetStatus", [](TDispenser& D) { return D.GetStatus(); }, {0x04, 0x50, 0x02, 0x46, 0x03, 0x13},
     {209, "->STATUS"}, {'F', 0x00, '0', 0x0A, 0x00},
     {{303, "SENSOR0: A SENSOR1: 0"}, {110, "Error couse: Good"}}},
    {"Purge", [](TDispenser& D) { return D.Purge(); }, {0x04, 0x50, 0x02, 0x44, 0x03, 0x11}, {218, "->PURGE"},
     {'D', '1'}, {{310, "Purge"}, {111, "Error couse: Normal stop"}}},
    {"TestLower", [](TDispenser& D) { return D.TestLower(); }, {0x04, 0x50, 0x02, 0x77, 0x03, 0x22},
     {213, "->LOWER_ONE_BILL"}, {'w', '0', '0', '0', '0', '2', 0x00, '0', '1'},
     {{304, "Rejected lower bills: 1"}, {112, "Error couse: Pickup error"}}},
    {"TestUpper", [](TDispenser& D) { return D.TestUpper(); }, {0x04, 0x50, 0x02, 0x76, 0x03, 0x23},
     {214, "->UPPER_ONE_BILL"}, {'v', '0', '0', '0', '0', 'D', 0x00, '1', '2'},
     {{305, "Rejected upper bills: 12"}, {128, "Error couse: Over Reject"}}},
    {"DispenseUpper", [](TDispenser& D) { return D.DispenseUpper(5); },
     {0x04, 0x50, 0x02, 0x45, 0x30, 0x35, 0x03, 0x15}, {215, "->UPPER_DISPENSE"},
     {'E', '0', '5', '0', '5', '0', 0x00, '0', '0'},
     {{306, "Upper bills. Withdraw:5 Dispensed:5 Rejected:0"}, {110, "Error couse: Good"}}},
    {"DispenseLower", [](TDispenser& D) { return D.DispenseLower(60); },
     {0x04, 0x50, 0x02, 0x55, 0x36, 0x30, 0x03, 0x06}, {216, "->LOWER_DISPENSE"},
     {'U', '6', '0', '5', '8', '@', 0x00, '0', '2'},
     {{307, "Lower bills. Withdraw:60 Dispensed:58 Rejected:2"}, {124, "Error couse: Lower Bill-End"}}},
    {"DispenseUpperLower", [](TDispenser& D) { return D.DispenseUpperLower(12, 7); },
     {0x04, 0x50, 0x02, 0x56, 0x31, 0x32, 0x30, 0x37, 0x03, 0x07}, {217, "->UPPER_LOWER_DISPENSE"},
     {'V', '1', '2', '1', '2', '0', '7', '0', '6', '0', 0x00, 0x00, '0', '0', '0', '1'},
     {{308, "Upper/lower bills. Withdraw:12 Dispensed:12 Rejected:0 / Withdraw:7 Dispensed:6 Rejected:1"},
      {110, "Error couse: Good"}}},
};
// clang-format on

std::string CaseName(const TCommandCase& Case) { return Case.Name; }

// First is taken by value and extended as a copy, so the lines passed in stay as they were and one
// row can serve several tests.
std::vector<TReport> Joined(std::vector<TReport> First, const std::vector<TReport>& Then) {
  First.insert(First.end(), Then.begin(), Then.end());
  return First;
}

class Command : public testing::TestWithParam<TCommandCase> {};

// Follows one clean exchange from end to end. The log must hold the outgoing line, the device's
// ACK, the dump of the reply, the host's ACK and the decoded lines, in that order and with nothing
// between them.
TEST_P(Command, GoodReplyIsDecodedAndItsCauseReported) {
  const TCommandCase& command = GetParam();
  TBench bench;
  bench.Open();
  const TBytes reply = ReplyFrame(command.Payload);
  bench.Device.Script({AckAnd(reply)});

  EXPECT_TRUE(command.Run(bench.Dispenser));

  EXPECT_EQ(bench.Log, Joined({command.Outgoing, kAsc, {2, Dump(reply)}, kAckSent}, command.Decoded));
  // Two writes in all: the command frame, then the single ACK byte that answers the reply.
  EXPECT_EQ(bench.Written(), (std::vector<TBytes>{command.Frame, kAckByte}));
}

TEST_P(Command, OutgoingLineComesBeforeAnyByteIsSent) {
  TBench bench;
  bench.Open();
  const int32_t outgoing = GetParam().Outgoing.Code;
  // The check sits inside the callback because the order can be seen only at that moment; once the
  // command has returned, the log and the writes no longer show which came first.
  bench.Dispenser.OnMessage = [&bench, outgoing](int32_t Code, const std::string&) {
    if (Code == outgoing) {
      EXPECT_TRUE(bench.Line.Writes().empty());
    }
  };
  GetParam().Run(bench.Dispenser);
  // Shows that the command did go on to send, so the empty list seen in the callback was a matter
  // of order. The device has no script here, and the command's return value is left unchecked.
  EXPECT_FALSE(bench.Line.Writes().empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, Command, testing::ValuesIn(kCommands),
                         [](const auto& Info) { return CaseName(Info.param); });

// A way for the device or the port to let a command down: what it does, and
// the lines and bytes that follow the command's outgoing line.
struct TFaultCase {
  const char* Name;
  // Gets the command's row as well as the bench, since a spoiled reply has to be made from that
  // command's own payload.
  std::function<void(TBench&, const TCommandCase&)> Arrange;
  // The lines expected after the outgoing one. They are built by a function because the dump of a
  // damaged reply differs from command to command.
  std::function<std::vector<TReport>(const TCommandCase&)> Lines;
  // What must have reached the line, in order. It tells a frame sent again after a NAK from one
  // sent once and then waited on.
  std::function<std::vector<TBytes>(const TCommandCase&)> Writes;
  // False for the closed port, where the command is refused before it announces itself and its
  // outgoing line must not appear.
  bool Outgoing = true;
};

std::vector<TBytes> FrameOnly(const TCommandCase& Command) { return {Command.Frame}; }
std::vector<TBytes> Nothing(const TCommandCase&) { return {}; }

// clang-format off
const TFaultCase kFaults[] = {
    {"NakToEverySend", [](TBench& B, const TCommandCase&) { B.Device.Script({Reply(0x15), Reply(0x15), Reply(0x15)}); },
     [](const TCommandCase&) { return std::vector<TReport>{kNsc, kNsc, kNsc}; },
     [](const TCommandCase& C) { return std::vector<TBytes>{C.Frame, C.Frame, C.Frame}; }},
    {"UnknownAnswer", [](TBench& B, const TCommandCase&) { B.Device.Script({Reply(0x1B)}); },
     [](const TCommandCase&) {
       return std::vector<TReport>{{104, "Dispanser replied with unknown communication command:1B"}};
     },
     FrameOnly},
    {"NoAnswer", [](TBench&, const TCommandCase&) {},
     [](const TCommandCase&) {
       // Silence is logged like an unknown answer with the value 0; an answer that did arrive,
       // such as 0x1B, is shown in hex as 1B.
       return std::vector<TReport>{{104, "Dispanser replied with unknown communication command:0"}};
     },
     FrameOnly},
    {"SilenceAfterAck", [](TBench& B, const TCommandCase&) { B.Device.Script({Reply(0x06)}); },
     [](const TCommandCase&) { return std::vector<TReport>{kAsc, kTimeout, kTimeout, kTimeout}; }, FrameOnly},
    {"BadBlockCheckEveryTime",
     [](TBench& B, const TCommandCase& C) {
       const TBytes bad = Spoiled(ReplyFrame(C.Payload));
       // The first bad copy follows the ACK and the other two answer the host's NAKs. The third
       // copy gets a NAK too, which makes three dumps and three NAK bytes, and the command frame
       // itself is not sent again.
       B.Device.Script({AckAnd(bad), Resend(bad), Resend(bad)});
     },
     [](const TCommandCase& C) {
       const TReport dump{2, Dump(Spoiled(ReplyFrame(C.Payload)))};
       return std::vector<TReport>{kAsc, dump, kNakSent, dump, kNakSent, dump, kNakSent};
     },
     [](const TCommandCase& C) { return std::vector<TBytes>{C.Frame, kNakByte, kNakByte, kNakByte}; }},
    {"FailedWrite", [](TBench& B, const TCommandCase&) { B.Line.FailNext(TLineOperation::Write); },
     [](const TCommandCase&) { return std::vector<TReport>{{102, "Не удалось записать команду в порт"}}; },
     Nothing},
    {"ShortWrite", [](TBench& B, const TCommandCase&) { B.Line.ShortWriteNext(2); },
     [](const TCommandCase&) { return std::vector<TReport>{{102, "Не удалось записать команду в порт до конца"}}; },
     [](const TCommandCase& C) { return std::vector<TBytes>{TBytes(C.Frame.begin(), C.Frame.begin() + 2)}; }},
    {"FailedRead", [](TBench& B, const TCommandCase&) { B.Line.FailNext(TLineOperation::Read); },
     [](const TCommandCase&) { return std::vector<TReport>{{102, "Не удалось прочитать ответ из порта"}}; },
     FrameOnly},
    {"FailedResend", [](TBench& B, const TCommandCase&) { B.Device.Script({WithNextWriteFailing(Reply(0x15))}); },
     [](const TCommandCase&) {
       // The device's NAK makes the driver send the frame again, and that second write is the one
       // that fails. So one NAK line comes before the error, and one frame is on the line.
       return std::vector<TReport>{kNsc, {102, "Не удалось записать команду в порт"}};
     },
     FrameOnly},
    {"PortClosed", [](TBench& B, const TCommandCase&) { B.Dispenser.ClosePort(); },
     [](const TCommandCase&) { return std::vector<TReport>{kPortClosed}; }, Nothing, false},
};
// clang-format on

class CommandFault : public testing::TestWithParam<std::tuple<TCommandCase, TFaultCase>> {};

// Every fault is tried on every command. The whole log is compared, so a result or cause line
// after a failed exchange would be caught.
TEST_P(CommandFault, LogsTheExchangeAndNothingAfterIt) {
  const auto& [command, fault] = GetParam();
  TBench bench;
  bench.Open();
  // Has to come after Open(): the faults are meant for the next read or write, which must be the
  // command's, and the closed-port row needs an open port to close.
  fault.Arrange(bench, command);

  EXPECT_FALSE(command.Run(bench.Dispenser));

  const std::vector<TReport> lines = fault.Lines(command);
  EXPECT_EQ(bench.Log, fault.Outgoing ? Joined({command.Outgoing}, lines) : lines);
  EXPECT_EQ(bench.Written(), fault.Writes(command));
}

// Seven commands times ten faults make 70 tests, so a new row in either table adds a whole set.
INSTANTIATE_TEST_SUITE_P(Commands, CommandFault,
                         testing::Combine(testing::ValuesIn(kCommands), testing::ValuesIn(kFaults)),
                         [](const auto& Info) {
                           // Joins the two row names, as in Purge_NoAnswer; a command name alone
                           // would be repeated for each fault, and test names must be unique.
                           return CaseName(std::get<0>(Info.param)) + "_" + std::get<1>(Info.param).Name;
                         });

// The rows stand on both sides of the limits: 1 and 60 pass, 0 and 61 do not. With two cassettes
// one count may be 0, but not both, and a good count does not make up for a bad one: 60 with 61 is
// rejected.
struct TArgumentCase {
  const char* Name;
  TRun Run;
  std::optional<TBytes> Payload;  // none: the counts are rejected
};

// clang-format off
const TArgumentCase kArguments[] = {
    {"UpperZero", [](TDispenser& D) { return D.DispenseUpper(0); }, std::nullopt},
    {"UpperSixtyOne", [](TDispenser& D) { return D.DispenseUpper(61); }, std::nullopt},
    {"Upper255", [](TDispenser& D) { return D.DispenseUpper(255); }, std::nullopt},
    {"UpperOne", [](TDispenser& D) { return D.DispenseUpper(1); }, TBytes{0x30, 0x31}},
    {"UpperSixty", [](TDispenser& D) { return D.DispenseUpper(60); }, TBytes{0x36, 0x30}},
    {"LowerZero", [](TDispenser& D) { return D.DispenseLower(0); }, std::nullopt},
    {"LowerSixtyOne", [](TDispenser& D) { return D.DispenseLower(61); }, std::nullopt},
    {"LowerOne", [](TDispenser& D) { return D.DispenseLower(1); }, TBytes{0x30, 0x31}},
    {"LowerSixty", [](TDispenser& D) { return D.DispenseLower(60); }, TBytes{0x36, 0x30}},
    {"BothZero", [](TDispenser& D) { return D.DispenseUpperLower(0, 0); }, std::nullopt},
    {"UpperSixtyOneLowerZero", [](TDispenser& D) { return D.DispenseUpperLower(61, 0); }, std::nullopt},
    {"UpperZeroLowerSixtyOne", [](TDispenser& D) { return D.DispenseUpperLower(0, 61); }, std::nullopt},
    {"UpperSixtyLowerSixtyOne", [](TDispenser& D) { return D.DispenseUpperLower(60, 61); }, std::nullopt},
    {"UpperZeroLowerOne", [](TDispenser& D) { return D.DispenseUpperLower(0, 1); }, TBytes{0x30, 0x30, 0x30, 0x31}},
    {"UpperSixtyLowerZero", [](TDispenser& D) { return D.DispenseUpperLower(60, 0); }, TBytes{0x36, 0x30, 0x30, 0x30}},
    {"BothSixty", [](TDispenser& D) { return D.DispenseUpperLower(60, 60); }, TBytes{0x36, 0x30, 0x36, 0x30}},
    {"UpperFirst", [](TDispenser& D) { return D.DispenseUpperLower(12, 7); }, TBytes{0x31, 0x32, 0x30, 0x37}},
};
// clang-format on

class Counts : public testing::TestWithParam<TArgumentCase> {};

TEST_P(Counts, AreCheckedBeforeThePortAndSentAsTwoDigits) {
  const TArgumentCase& row = GetParam();
  TBench bench;
  if (!row.Payload) {
    // Rejected counts are reported as such even with the port closed.
    EXPECT_FALSE(row.Run(bench.Dispenser));
    EXPECT_EQ(bench.Log, (std::vector<TReport>{kRejected}));
    EXPECT_TRUE(bench.Line.Writes().empty());
    return;
  }
  bench.Open();
  // The device stays silent, so the return value says nothing about the counts; what matters is
  // the frame that was written.
  row.Run(bench.Dispenser);
  ASSERT_FALSE(bench.Line.Writes().empty());
  const TBytes& frame = bench.Line.Writes().front().Bytes;
  // Drops the three leading bytes and the command letter, then 0x03 and the check byte. For 12
  // upper and 7 lower the rest is 31 32 30 37, the upper count first and the 7 padded with a zero.
  EXPECT_EQ(TBytes(frame.begin() + 4, frame.end() - 2), *row.Payload);
  EXPECT_NE(bench.Log.front(), kRejected);
}

INSTANTIATE_TEST_SUITE_P(Commands, Counts, testing::ValuesIn(kArguments), RowName);

// Replies with unusual bytes or telling positions, and the lines they must give. A cause character
// without a row, such as 'M' or '9', gives no cause line, so such a row has one line instead of
// two.
struct TDecodingCase {
  const char* Name;
  TRun Run;
  TBytes Payload;
  std::vector<TReport> Decoded;
};

// clang-format off
const TDecodingCase kDecodings[] = {
    {"SensorsInHex", [](TDispenser& D) { return D.GetStatus(); }, {'F', 0x00, '1', 0xFF, 0x3F},
     {{303, "SENSOR0: FF SENSOR1: 3F"}, {111, "Error couse: Normal stop"}}},
    {"TwoZeroBytesCountMinus528", [](TDispenser& D) { return D.DispenseUpper(5); },
     {'E', 0x00, 0x00, '0', '0', '0', 0x00, '0', '0'},
     {{306, "Upper bills. Withdraw:-528 Dispensed:0 Rejected:0"}, {110, "Error couse: Good"}}},
    {"DigitAndColonCountTwenty", [](TDispenser& D) { return D.DispenseLower(3); },
     {'U', '1', ':', '0', '3', '2', 0x00, '0', '0'},
     {{307, "Lower bills. Withdraw:20 Dispensed:3 Rejected:0"}, {112, "Error couse: Pickup error"}}},
    {"TwoFFBytesCount2277AndCauseWithoutRow", [](TDispenser& D) { return D.TestLower(); },
     {'w', 0x00, 0x00, 0x00, 0x00, '9', 0x00, 0xFF, 0xFF}, {{304, "Rejected lower bills: 2277"}}},
    {"PurgeCauseIsByteOne", [](TDispenser& D) { return D.Purge(); }, {'D', 'N'},
     {{310, "Purge"}, {136, "Error couse: Purge error(Jam at Div Sensor)"}}},
    {"UpperLowerFieldPositions", [](TDispenser& D) { return D.DispenseUpperLower(12, 7); },
     {'V', '1', '1', '2', '2', '3', '3', '4', '4', '<', 0x00, 0x00, '5', '5', '6', '6'},
     {{308, "Upper/lower bills. Withdraw:11 Dispensed:22 Rejected:55 / Withdraw:33 Dispensed:44 Rejected:66"},
      {121, "Error couse: Counting Error(between DIV Sensor and EJT Sensor)"}}},
    {"CauseMWithoutRow", [](TDispenser& D) { return D.DispenseUpper(1); },
     {'E', '0', '1', '0', '1', 'M', 0x00, '0', '0'}, {{306, "Upper bills. Withdraw:1 Dispensed:1 Rejected:0"}}},
};
// clang-format on

class Decoding : public testing::TestWithParam<TDecodingCase> {};

TEST_P(Decoding, ReportsTheFieldsAsTheDeviceSentThem) {
  TBench bench;
  bench.Open();
  bench.Device.Script({AckAnd(ReplyFrame(GetParam().Payload))});

  EXPECT_TRUE(GetParam().Run(bench.Dispenser));

  // Four lines come before the decoded ones: the outgoing line, the device's ACK, the dump and the
  // host's ACK. Without this check the range that starts at begin() + 4 could lie past the end.
  ASSERT_GE(bench.Log.size(), 4u);
  EXPECT_EQ(std::vector<TReport>(bench.Log.begin() + 4, bench.Log.end()), GetParam().Decoded);
}

INSTANTIATE_TEST_SUITE_P(Commands, Decoding, testing::ValuesIn(kDecodings), RowName);

// A reply that passes its block check but stops short of the command's
// fields: it is accepted and acknowledged, and the log shows that it was too
// short instead of figures and a cause left over from the reply before.
TEST(ShortReply, ShowsNoFigureOfTheReplyBefore) {
  TBench bench;
  bench.Open();
  const TBytes full = ReplyFrame({'E', '0', '5', '0', '5', '0', 0x00, '0', '0'});
  // Carries 7 and 7 where the reply before had 5 and 5, so figures taken from either of them would
  // be recognised in the log.
  const TBytes bad = Spoiled(ReplyFrame({'E', '0', '7', '0', '7', '2', 0x00, '0', '0'}));
  const TBytes seven = ReplyFrame({'E', '0'});
  // One entry answers one write. The empty entry belongs to the host's ACK of the first reply;
  // without it the bad reply would come in answer to that ACK, before the second command is sent.
  bench.Device.Script({AckAnd(full), {}, AckAnd(bad), Resend(seven)});
  ASSERT_TRUE(bench.Dispenser.DispenseUpper(5));
  bench.Log.clear();
  // The writes of the first command remain in the list, so their number is kept and the comparison
  // at the end starts after them.
  const size_t before = bench.Written().size();

  // The bad block check costs a NAK, the short frame sent next passes and is acknowledged, and the
  // command returns true although it has no figures to show.
  EXPECT_TRUE(bench.Dispenser.DispenseUpper(7));

  EXPECT_EQ(bench.Log, (std::vector<TReport>{{215, "->UPPER_DISPENSE"},
                                             kAsc,
                                             {2, Dump(bad)},
                                             kNakSent,
                                             {2, Dump(seven)},
                                             kAckSent,
                                             {311, "Reply too short for its fields: 2 of 9 data bytes"}}));
  const std::vector<TBytes> written = bench.Written();
  EXPECT_EQ(std::vector<TBytes>(written.begin() + static_cast<ptrdiff_t>(before), written.end()),
            (std::vector<TBytes>{{0x04, 0x50, 0x02, 0x45, 0x30, 0x37, 0x03, 0x17}, kNakByte, kAckByte}));
}

// Every command, after a full reply of its own: a good reply one byte short
// of its fields, or with no data at all, gives the one short-reply line.
struct TShortening {
  const char* Name;
  // Gets the full payload's length and returns how many bytes to keep from the front. For the
  // status reply of 5 bytes OneByteShort keeps 4 and NoData keeps 0.
  size_t (*Kept)(size_t Full);  // data bytes the short reply keeps
};

// clang-format off
const TShortening kShortenings[] = {
    {"OneByteShort", [](size_t Full) { return Full - 1; }},
    {"NoData", [](size_t) { return size_t{0}; }},
};
// clang-format on

class ShortReplyOf : public testing::TestWithParam<std::tuple<TCommandCase, TShortening>> {};

TEST_P(ShortReplyOf, EveryCommandShowsOnlyThatItWasShort) {
  const auto& [command, shortening] = GetParam();
  const TBytes payload(command.Payload.begin(),
                       command.Payload.begin() + static_cast<ptrdiff_t>(shortening.Kept(command.Payload.size())));
  TBench bench;
  bench.Open();
  // The empty entry in the middle answers the host's ACK of the full reply with silence, so the
  // short reply waits for the second command frame.
  bench.Device.Script({AckAnd(ReplyFrame(command.Payload)), {}, AckAnd(ReplyFrame(payload))});
  // This first run leaves a full set of figures in the driver. If it failed, the second run could
  // not show whether old figures leak into a short reply.
  ASSERT_TRUE(command.Run(bench.Dispenser));
  bench.Log.clear();

  EXPECT_TRUE(command.Run(bench.Dispenser));

  // The expected length is that of the command's full payload, so a purge reply one byte short
  // reads 1 of 2 and a status reply without data 0 of 5.
  const std::string expected = "Reply too short for its fields: " + std::to_string(payload.size()) + " of " +
                               std::to_string(command.Payload.size()) + " data bytes";
  EXPECT_EQ(bench.Log,
            (std::vector<TReport>{command.Outgoing, kAsc, {2, Dump(ReplyFrame(payload))}, kAckSent, {311, expected}}));
}

INSTANTIATE_TEST_SUITE_P(Commands, ShortReplyOf,
                         testing::Combine(testing::ValuesIn(kCommands), testing::ValuesIn(kShortenings)),
                         [](const auto& Info) {
                           return CaseName(std::get<0>(Info.param)) + "_" + std::get<1>(Info.param).Name;
                         });

// The host's log callback throws at the line with this Code. The throwing line is itself in Log,
// since the bench records a line before it throws, and the report of the failure follows it.
struct TCallbackFailure {
  const char* Name;
  int32_t Code;
  bool Result;
  std::vector<TReport> Log;
  // Counts the frame and the host's ACK. A failure at the outgoing line leaves 0, one at the ACK
  // line leaves 1 because that line is logged before the byte is written, and a later one leaves
  // 2.
  size_t Writes;
};

const TReport kStatusDump{2, Dump(ReplyFrame({'F', 0x00, '0', 0x0A, 0x00}))};
const TReport kFull{102, "the log is full"};

// clang-format off
const TCallbackFailure kCallbackFailures[] = {
    {"AtTheOutgoingLine", 209, false, {{209, "->STATUS"}, kFull}, 0},
    {"AtTheResultLine", 303, false, {{209, "->STATUS"}, kAsc, kStatusDump, kAckSent, {303, "SENSOR0: A SENSOR1: 0"}, kFull}, 2},
    {"AtTheCauseLine", 110, false,
     {{209, "->STATUS"}, kAsc, kStatusDump, kAckSent, {303, "SENSOR0: A SENSOR1: 0"}, {110, "Error couse: Good"}, kFull}, 2},
    // The host's ACK reports its own failure and the command goes on.
    {"AtTheHostAck", 211, true,
     {{209, "->STATUS"}, kAsc, kStatusDump, kAckSent, {101, "the log is full"}, {303, "SENSOR0: A SENSOR1: 0"},
      {110, "Error couse: Good"}},
     1},
};
// clang-format on

class CallbackFailure : public testing::TestWithParam<TCallbackFailure> {};

// The reply is good in every row, so whatever goes wrong comes from the callback. The exception
// must not reach the caller, or the test would end at the call.
TEST_P(CallbackFailure, IsCaughtByTheCommand) {
  TBench bench;
  bench.Open();
  bench.Device.Script({AckAnd(ReplyFrame({'F', 0x00, '0', 0x0A, 0x00}))});
  bench.ThrowAtCode = GetParam().Code;

  EXPECT_EQ(bench.Dispenser.GetStatus(), GetParam().Result);

  EXPECT_EQ(bench.Log, GetParam().Log);
  EXPECT_EQ(bench.Line.Writes().size(), GetParam().Writes);
}

INSTANTIATE_TEST_SUITE_P(Commands, CallbackFailure, testing::ValuesIn(kCallbackFailures), RowName);

TEST(RejectedCount, LetsAFailingCallbackThrough) {
  TBench bench;
  bench.ThrowAtCode = 106;
  EXPECT_THROW(bench.Dispenser.DispenseUpper(0), std::runtime_error);
}

// Without a callback there is no log to compare, so the return value is the evidence: the command
// must get through the lines it would have reported and still finish the exchange.
TEST(CommandWithoutOnMessage, RunsAndReportsToNobody) {
  TBench bench;
  bench.Open();
  bench.Dispenser.OnMessage = nullptr;
  bench.Device.Script({AckAnd(ReplyFrame({'F', 0x00, '0', 0x0A, 0x00}))});
  EXPECT_TRUE(bench.Dispenser.GetStatus());
}

}  // namespace
