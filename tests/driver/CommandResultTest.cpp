// The typed result beside the log lines: each command's decoded figures and
// error cause as numbers, and how a command ended when the device or the
// port let it down, reported once as the command ends, after its last line.
#include <gtest/gtest.h>

#include <optional>

#include "DriverBench.h"

namespace {

using namespace std::chrono_literals;
using TRun = std::function<bool(TDispenser&)>;

// A bench whose driver keeps every typed result it reports, with the number
// of log lines there were at that moment.
struct TResultBench : TBench {
  // The callback holds the address of this bench, so a bench has to stay where it was built for as
  // long as its driver can report.
  TResultBench() {
    Dispenser.OnResult = [this](const TCommandResult& Result) {
      Results.push_back(Result);
      LinesBefore.push_back(Log.size());
    };
  }
  std::vector<TCommandResult> Results;
  // Runs parallel to Results: entry i is the size of Log when result i was reported. Equal to the
  // final size of Log, it shows that no line followed the result.
  std::vector<size_t> LinesBefore;

  // The one result of the one command run, reported after its last line.
  const TCommandResult& Only() {
    // A non-fatal check, because the fatal ASSERT_ macros return without a value and cannot be
    // used in a function that returns a reference.
    EXPECT_EQ(Results.size(), 1u) << "one result per command";
    if (Results.empty()) Results.emplace_back();
    EXPECT_EQ(LinesBefore.front(), Log.size()) << "the result comes after the command's last line";
    return Results.front();
  }
};

// One good reply and what must be read from it. A count is two bytes, each less '0', the first
// times ten: '1' and ':' give 10 + 10 = 20, two 0x00 bytes give -480 - 48 = -528, and two 0xFF
// bytes give 2070 + 207 = 2277. Bytes that are no digits are therefore calculated with, not
// refused.
struct TDecodedCase {
  const char* Name;
  TRun Run;
  TCommandId Command;
  TBytes Payload;
  std::vector<TResultField> Fields;
  // The raw cause byte of Payload. Its place depends on the command: index 1 for a purge, 2 for a
  // status, 5 for the one-cassette commands and 9 for the command on both cassettes.
  uint8_t Cause;
  std::optional<int32_t> CauseCode;  // none: the character has no row
  // In these rows '0' gives Good, a cause with another row gives DeviceError, and a character
  // without a row, such as 'M', counts as Good.
  TCommandOutcome Outcome;
};

// clang-format off
const TDecodedCase kDecoded[] = {
    {"StatusSensorBytes", [](TDispenser& D) { return D.GetStatus(); }, TCommandId::Status,
     {'F', 0x00, '0', 0x0A, 0xFF}, {{"sensor0", 0x0A}, {"sensor1", 0xFF}}, '0', 110, TCommandOutcome::Good},
    {"PurgeHasNoFigures", [](TDispenser& D) { return D.Purge(); }, TCommandId::Purge, {'D', 'N'}, {}, 'N', 136,
     TCommandOutcome::DeviceError},
    {"TestUpperRejected", [](TDispenser& D) { return D.TestUpper(); }, TCommandId::TestUpper,
     {'v', '0', '0', '0', '0', 'D', 0x00, '1', '2'}, {{"rejected", 12}}, 'D', 128, TCommandOutcome::DeviceError},
    {"TestLowerNotDigits", [](TDispenser& D) { return D.TestLower(); }, TCommandId::TestLower,
     {'w', 0x00, 0x00, 0x00, 0x00, '0', 0x00, 0xFF, 0xFF}, {{"rejected", 2277}}, '0', 110, TCommandOutcome::Good},
    {"DispenseUpper", [](TDispenser& D) { return D.DispenseUpper(5); }, TCommandId::DispenseUpper,
     {'E', '0', '5', '0', '4', '2', 0x00, '0', '1'}, {{"withdraw", 5}, {"dispensed", 4}, {"rejected", 1}}, '2', 112,
     TCommandOutcome::DeviceError},
    {"DispenseLowerMinus528", [](TDispenser& D) { return D.DispenseLower(3); }, TCommandId::DispenseLower,
     {'U', 0x00, 0x00, '0', '3', '0', 0x00, '1', ':'}, {{"withdraw", -528}, {"dispensed", 3}, {"rejected", 20}},
     '0', 110, TCommandOutcome::Good},
    {"BothCassettesInLineOrder", [](TDispenser& D) { return D.DispenseUpperLower(12, 7); },
     TCommandId::DispenseUpperLower,
     {'V', '1', '1', '2', '2', '3', '3', '4', '4', '<', 0x00, 0x00, '5', '5', '6', '6'},
     {{"upper_withdraw", 11}, {"upper_dispensed", 22}, {"upper_rejected", 55}, {"lower_withdraw", 33},
      {"lower_dispensed", 44}, {"lower_rejected", 66}},
     '<', 121, TCommandOutcome::DeviceError},
    {"CauseWithoutRowIsGood", [](TDispenser& D) { return D.DispenseUpper(1); }, TCommandId::DispenseUpper,
     {'E', '0', '1', '0', '1', 'M', 0x00, '0', '0'}, {{"withdraw", 1}, {"dispensed", 1}, {"rejected", 0}}, 'M',
     std::nullopt, TCommandOutcome::Good},
};
// clang-format on

class Decoded : public testing::TestWithParam<TDecodedCase> {};

// Scripts one acknowledged reply, runs the command, then compares the result handed to OnResult
// with the row. Fields are compared as a list, so their order counts as well as their names and
// numbers.
TEST_P(Decoded, GivesTheFiguresAsNumbersAndTheCauseRow) {
  const TDecodedCase& row = GetParam();
  TResultBench bench;
  bench.Open();
  bench.Device.Script({AckAnd(ReplyFrame(row.Payload))});

  // True means that the exchange was completed, not that the device did the job: the rows with
  // DeviceError return true too.
  EXPECT_TRUE(row.Run(bench.Dispenser));

  const TCommandResult& result = bench.Only();
  EXPECT_EQ(result.Command, row.Command);
  EXPECT_EQ(result.Outcome, row.Outcome);
  EXPECT_TRUE(result.Decoded);
  EXPECT_EQ(result.Fields, row.Fields);
  EXPECT_EQ(result.CauseCharacter, row.Cause);
  // Takes just the code out of the cause row, so that a result without a row compares equal to the
  // nullopt in the table.
  EXPECT_EQ(result.Cause ? std::optional(result.Cause->Code) : std::nullopt, row.CauseCode);
  EXPECT_TRUE(result.Failure.empty());
  // The figures must still be there after the command has returned, for a caller that asks the
  // driver instead of using OnResult.
  EXPECT_EQ(bench.Dispenser.LastResult().Fields, row.Fields);
}

INSTANTIATE_TEST_SUITE_P(Result, Decoded, testing::ValuesIn(kDecoded), RowName);

// A reader of the lines gets the figures handed over just before their
// result line, without asking the driver while it reports.
TEST(Result, FiguresAreHandedOverJustBeforeTheResultLine) {
  TResultBench bench;
  bench.Open();
  bench.Device.Script({AckAnd(ReplyFrame({'E', '0', '5', '0', '5', '0', 0x00, '0', '0'}))});
  std::vector<int32_t> codes;
  std::vector<TResultField> seen;
  std::optional<size_t> handedAfter;
  // From here on the lines go to this callback, so codes holds the code of each line in the order
  // of reporting.
  bench.Dispenser.OnMessage = [&](int32_t Code, const std::string&) { codes.push_back(Code); };
  bench.Dispenser.OnDecoded = [&](const TCommandResult& Result) {
    seen = Result.Fields;
    // The number of lines reported so far is also the index that the next line will get in codes,
    // which the check at the end uses.
    handedAfter = codes.size();
  };

  bench.Dispenser.DispenseUpper(5);

  EXPECT_EQ(seen, (std::vector<TResultField>{{"withdraw", 5}, {"dispensed", 5}, {"rejected", 0}}));
  ASSERT_TRUE(handedAfter.has_value());
  // Stops the test when no line came after the figures, since the index below would then lie past
  // the end.
  ASSERT_LT(*handedAfter, codes.size());
  EXPECT_EQ(codes[*handedAfter], CommandRow(TCommandId::DispenseUpper).ResultCode)
      << "the next line is the result line";
}

// How a status command ends when the device or the port lets it down.
struct TOutcomeCase {
  const char* Name;
  // Called with the port already open and just before the command, so a fault set here meets the
  // command's own reads and writes.
  std::function<void(TResultBench&)> Arrange;
  TCommandOutcome Outcome;
  // The text expected in the result. It is empty where the outcome says it all, and filled for
  // Failed and DeviceGone.
  const char* Failure;
  // An upper limit measured on the virtual line's clock, so the 184 s of three silent attempts are
  // not spent in real time.
  milliseconds AtMost;  // of virtual time the command takes
};

// Shared by the row that spoils it and the row whose log callback fails, so both start from the
// same valid frame.
const TBytes kGoodStatus = ReplyFrame({'F', 0x00, '0', 0x0A, 0x00});

// clang-format off
const TOutcomeCase kOutcomes[] = {
    {"NakToEverySend", [](TResultBench& B) { B.Device.Script({Reply(0x15), Reply(0x15), Reply(0x15)}); },
     TCommandOutcome::NakToEverySend, "", 2s},
    {"UnknownAnswer", [](TResultBench& B) { B.Device.Script({Reply(0x1B)}); }, TCommandOutcome::UnknownAnswer, "",
     1s},
    {"NoAnswerAtAll", [](TResultBench&) {}, TCommandOutcome::UnknownAnswer, "", 1s},
    // Three silent attempts of just over a minute each.
    {"NoReplyAfterAck", [](TResultBench& B) { B.Device.Script({Reply(0x06)}); }, TCommandOutcome::NoReply, "",
     184s},
    {"BadBlockCheckEveryTime",
     [](TResultBench& B) {
       // The same damaged frame answers the command and then two requests to send again. With the
       // third bad copy the attempts are used up and the outcome is NoReply.
       const TBytes bad = Spoiled(kGoodStatus);
       B.Device.Script({AckAnd(bad), Resend(bad), Resend(bad)});
     },
     TCommandOutcome::NoReply, "", 3s},
    {"ShortReply", [](TResultBench& B) { B.Device.Script({AckAnd(ReplyFrame({'F', '0'}))}); },
     TCommandOutcome::ShortReply, "", 62s},
    {"FailedWrite", [](TResultBench& B) { B.Line.FailNext(TLineOperation::Write); }, TCommandOutcome::Failed,
     "Не удалось записать команду в порт", 1s},
    {"PortClosed", [](TResultBench& B) { B.Dispenser.ClosePort(); }, TCommandOutcome::Failed,
     "COM порт закрыт, выполнение команды невозможно", 0s},
    {"DeviceGoneDuringTheReplyWait",
     [](TResultBench& B) {
       B.Device.Script({Reply(0x06)});
       // The moment is counted from the present clock, so the line drops 5 s into the command,
       // after the ACK and while the reply is awaited; hence the limit of 6 s.
       B.Line.HangUpAt(B.Line.Elapsed() + 5s);
     },
     TCommandOutcome::DeviceGone, "Не удалось прочитать ответ из порта", 6s},
    {"StoppedDuringTheReplyWait",
     [](TResultBench& B) {
       B.Device.Script({Reply(0x06)});
       B.Dispenser.OnWait = [&B](const TWaitReport& Report) {
         // The stop is requested from inside the wait's own callback. A reply wait lasts about a
         // minute, so fewer than 55 seconds left comes some 6 s in, within the row's 8 s.
         if (Report.Step == TDriverStep::AwaitingReply && Report.SecondsLeft < 55) B.Dispenser.RequestStop();
       };
     },
     TCommandOutcome::Stopped, "", 8s},
    {"LogCallbackFailsAtTheResultLine", [](TResultBench& B) {
       B.Device.Script({AckAnd(kGoodStatus)});
       // The reply itself is good here; it is the host's callback that throws, and the text of its
       // exception becomes the Failure.
       B.ThrowAtCode = CommandRow(TCommandId::Status).ResultCode;
     },
     TCommandOutcome::Failed, "the log is full", 1s},
};
// clang-format on

class Outcome : public testing::TestWithParam<TOutcomeCase> {};

TEST_P(Outcome, IsReportedOnceAsTheCommandEnds) {
  const TOutcomeCase& row = GetParam();
  TResultBench bench;
  bench.Open();
  row.Arrange(bench);
  const TVirtualTime start = bench.Line.Elapsed();

  const bool done = bench.Dispenser.GetStatus();

  const TCommandResult& result = bench.Only();
  EXPECT_EQ(result.Command, TCommandId::Status);
  EXPECT_EQ(result.Outcome, row.Outcome);
  EXPECT_EQ(result.Failure, row.Failure);
  // Of these endings a short reply alone returns true: it passed its block check and was
  // acknowledged, though it holds too few bytes to decode.
  EXPECT_EQ(done, row.Outcome == TCommandOutcome::ShortReply);
  // Failed is left out because it can come late: in the row with the failing log callback a whole
  // good reply has already arrived.
  if (row.Outcome != TCommandOutcome::Failed) {
    EXPECT_FALSE(result.Decoded);
  }
  EXPECT_LE(bench.Line.Elapsed() - start, row.AtMost);
}

INSTANTIATE_TEST_SUITE_P(Result, Outcome, testing::ValuesIn(kOutcomes), RowName);

// The port is never opened, so CountRejected instead of Failed also shows that the counts are
// checked before the port.
TEST(Result, RejectedCountsAreReportedAsSuchWithNothingSent) {
  TResultBench bench;
  EXPECT_FALSE(bench.Dispenser.DispenseUpperLower(0, 0));
  const TCommandResult& result = bench.Only();
  EXPECT_EQ(result.Command, TCommandId::DispenseUpperLower);
  EXPECT_EQ(result.Outcome, TCommandOutcome::CountRejected);
  EXPECT_TRUE(bench.Line.Writes().empty());
}

// Two commands run on one bench, so the test reads LastResult() and not Only(), which expects a
// single result. The first leaves figures behind that the second, unanswered, must not show.
TEST(Result, EachCommandStartsAfresh) {
  TResultBench bench;
  bench.Open();
  bench.Device.Script({AckAnd(ReplyFrame({'E', '0', '5', '0', '5', '0', 0x00, '0', '0'}))});
  ASSERT_TRUE(bench.Dispenser.DispenseUpper(5));
  ASSERT_TRUE(bench.Dispenser.LastResult().Decoded);

  EXPECT_FALSE(bench.Dispenser.DispenseLower(2));  // the device stays silent now

  const TCommandResult& last = bench.Dispenser.LastResult();
  EXPECT_EQ(last.Command, TCommandId::DispenseLower);
  EXPECT_FALSE(last.Decoded);
  EXPECT_TRUE(last.Fields.empty()) << "no figure of the reply before";
  EXPECT_FALSE(last.Cause);
}

// Run by name gives the same lines as the operation itself.
TEST(Result, RunByIdCallsTheCommandWithTheCountsItTakes) {
  // Each command gets a new bench, because the checks look at the first log line and the first
  // write. The counts 2 and 3 differ, so an exchange of upper and lower would be noticed.
  for (const TCommandRow& Row : CommandRows()) {
    TResultBench bench;
    bench.Open();
    bench.Dispenser.Run(Row.Id, 2, 3);
    ASSERT_FALSE(bench.Log.empty()) << Row.Word;
    EXPECT_EQ(bench.Log.front(), (TReport{Row.SentCode, Row.SentText})) << Row.Word;
    const TBytes& frame = bench.Line.Writes().front().Bytes;
    // Cuts off three leading bytes and the command letter in front, and 0x03 with the check byte
    // at the end. For counts 2 and 3 to both cassettes '0' '2' '0' '3' is left.
    const TBytes counts(frame.begin() + 4, frame.end() - 2);
    switch (Row.Counts) {
      case TCountsTaken::None: EXPECT_TRUE(counts.empty()) << Row.Word; break;
      case TCountsTaken::Upper: EXPECT_EQ(counts, (TBytes{'0', '2'})) << Row.Word; break;
      case TCountsTaken::Lower: EXPECT_EQ(counts, (TBytes{'0', '3'})) << Row.Word; break;
      case TCountsTaken::UpperAndLower: EXPECT_EQ(counts, (TBytes{'0', '2', '0', '3'})) << Row.Word; break;
    }
  }
}

}  // namespace
