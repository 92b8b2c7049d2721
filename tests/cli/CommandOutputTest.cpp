// The JSON output and the judge take a command's figures and error cause
// from the driver's typed result: the wording of a log line, whatever it
// says, gives no figure and changes none.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "CommandOutput.h"
#include "CommandRecord.h"

namespace {

// parse throws unless the output is exactly one JSON value, so stray text around the line fails
// the test as well. ordered_json keeps the keys as they were written, which the check on the first
// key needs.
nlohmann::ordered_json JsonLineOf(const TLogReport& Report) {
  std::ostringstream Out;
  MakeJsonOutput(Out)->Line(Report);
  return nlohmann::ordered_json::parse(Out.str());
}

// Serves both as the result handed in and as the figures expected back, so the tests compare like
// with like.
const std::vector<TResultField> kUpperFigures = {{"withdraw", 5}, {"dispensed", 4}, {"rejected", 1}};

TEST(JsonLine, TakesTheFiguresOfTheResultNotOfItsText) {
  // The text spells its figures as words, so the numbers 5, 4 and 1 can only have come from
  // kUpperFigures.
  const nlohmann::ordered_json Line = JsonLineOf({2,
                                                  306,
                                                  "Upper notes: five asked, four out, one back",
                                                  {},
                                                  kUpperFigures,
                                                  "306 : Upper notes: five asked, four out, one back"});
  EXPECT_EQ(Line["line"], "306 : Upper notes: five asked, four out, one back");
  EXPECT_EQ(Line["fields"], (nlohmann::ordered_json{{"withdraw", 5}, {"dispensed", 4}, {"rejected", 1}}));
  EXPECT_EQ(Line["fields"].begin().key(), "withdraw") << "in the order the line shows them";
}

// The reverse case: the text is full of figures but the typed list is empty, and then the "fields"
// key must be missing altogether, not present and empty.
TEST(JsonLine, ReadsNoFigureOutOfAResultLineText) {
  const nlohmann::ordered_json Line =
      JsonLineOf({2, 306, "Upper bills. Withdraw:5 Dispensed:5 Rejected:0", {}, {}, {}});
  EXPECT_FALSE(Line.contains("fields"));
}

// A result whose reply was decoded. The cause is looked up from the character, so the two always
// agree; '9' is the character used for a cause the table has no row for.
TCommandResult DecodedWith(std::vector<TResultField> Fields, uint8_t CauseCharacter, TCommandOutcome Outcome) {
  TCommandResult Result;
  Result.Command = TCommandId::DispenseUpper;
  Result.Outcome = Outcome;
  Result.Decoded = true;
  Result.Fields = std::move(Fields);
  Result.CauseCharacter = CauseCharacter;
  Result.Cause = FindErrorCause(CauseCharacter);
  return Result;
}

// Result and Returned are what the judge is given; Outcome, CauseCode, Fields and Failure are what
// its record must hold.
struct TJudgedCase {
  const char* Name;
  TCommandResult Result;
  bool Returned;
  TOutcome Outcome;
  int32_t CauseCode;
  std::vector<TResultField> Fields;
  const char* Failure;
};

// A result with no decoded reply: the command, figures and cause keep their defaults, and Failure
// is filled in just for the port errors.
TCommandResult Ended(TCommandOutcome Outcome, std::string Failure = {}) {
  TCommandResult Result;
  Result.Outcome = Outcome;
  Result.Failure = std::move(Failure);
  return Result;
}

// Three different endings (a NAK to every send, an unknown answer, no reply) are all judged
// NoReply, while Failed and DeviceGone both become PortFailure and carry their text along. A cause
// without a row leaves a Good outcome Good, with code 0 where '0' gives 110 and '8' gives 118.
const TJudgedCase kJudged[] = {
    {"Good", DecodedWith(kUpperFigures, '0', TCommandOutcome::Good), true, TOutcome::Good, 110, kUpperFigures, ""},
    {"DeviceError", DecodedWith(kUpperFigures, '8', TCommandOutcome::DeviceError), true, TOutcome::DeviceError, 118,
     kUpperFigures, ""},
    {"CauseWithoutRow", DecodedWith(kUpperFigures, '9', TCommandOutcome::Good), true, TOutcome::Good, 0, kUpperFigures,
     ""},
    {"ShortReply", Ended(TCommandOutcome::ShortReply), true, TOutcome::ShortReply, 0, {}, ""},
    {"NakToEverySend", Ended(TCommandOutcome::NakToEverySend), false, TOutcome::NoReply, 0, {}, ""},
    {"UnknownAnswer", Ended(TCommandOutcome::UnknownAnswer), false, TOutcome::NoReply, 0, {}, ""},
    {"NoReply", Ended(TCommandOutcome::NoReply), false, TOutcome::NoReply, 0, {}, ""},
    {"PortFailed",
     Ended(TCommandOutcome::Failed, "Не удалось записать команду в порт"),
     false,
     TOutcome::PortFailure,
     0,
     {},
     "Не удалось записать команду в порт"},
    {"DeviceGone",
     Ended(TCommandOutcome::DeviceGone, "Не удалось прочитать ответ из порта"),
     false,
     TOutcome::PortFailure,
     0,
     {},
     "Не удалось прочитать ответ из порта"},
    {"Stopped", Ended(TCommandOutcome::Stopped), false, TOutcome::Stopped, 0, {}, ""},
};

class Judged : public testing::TestWithParam<TJudgedCase> {};

TEST_P(Judged, FromTheTypedResult) {
  const TJudgedCase& Row = GetParam();
  // front() takes the single word parsed here; its count of 5 matches the "withdraw" figure in
  // kUpperFigures.
  TCommandJudge Judge(ParseCommandWords({"dispense-upper 5"}).front());
  Judge.Reported(Row.Result);
  const TCommandRecord Record = Judge.Judge(Row.Returned, 3.0);
  EXPECT_EQ(Record.Outcome, Row.Outcome);
  EXPECT_EQ(Record.CauseCode, Row.CauseCode);
  EXPECT_EQ(Record.Fields, Row.Fields);
  EXPECT_EQ(Record.Failure, Row.Failure);
}

// The name becomes part of the test's name, so each row needs its own, made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cli, Judged, testing::ValuesIn(kJudged),
                         [](const testing::TestParamInfo<TJudgedCase>& Info) { return Info.param.Name; });

// No typed result is reported for a raw read, so the verdict rests on whether Raised was called
// before Judge and on the flag passed in.
TEST(JudgedRawRead, IsGoodUnlessItRaised) {
  const TCommandWord Read = ParseCommandWords({"read"}).front();
  TCommandJudge Quiet(Read);
  EXPECT_EQ(Quiet.Judge(true, 1.0).Outcome, TOutcome::Good);
  TCommandJudge Failing(Read);
  Failing.Raised("Не удалось прочитать ответ из порта");
  EXPECT_EQ(Failing.Judge(false, 1.0).Outcome, TOutcome::PortFailure);
}

}  // namespace
