// Scenarios: what each event makes the device put on the wire, in virtual
// time; the flags and the scenario lines that mean the same; and the
// mistakes a scenario is refused for, with their file and line.
#include <gtest/gtest.h>

#include <fstream>

#include "CommandTable.h"
#include "ErrorCauses.h"
#include "Scenario.h"
#include "SimOptions.h"
#include "TemporaryFolder.h"
#include "VirtualDispenser.h"
#include "WireHelpers.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// A frame the host sends, at a time of its own.
struct TStep {
  // Counted from the start of the device's virtual clock. Play hands it to Receive as the current
  // time, so no real time passes: the silence case reaches 41,100 ms without waiting. Steps are
  // listed with the earliest first.
  int64_t AtMs;
  std::vector<uint8_t> Frame;
};

// These frames, kGood and kSession are built while the program starts, and within one file that
// runs in order of definition. They must stand above the tables that copy them, or the tables
// would copy strings and vectors not yet built.
const std::vector<uint8_t> kStatus = CommandFrame(Wire::Command::Status);
const std::vector<uint8_t> kPurge = CommandFrame(Wire::Command::Purge);
// The count goes into the frame as decimal digits, not as a binary byte: five notes are sent as
// the characters 0 and 5.
std::vector<uint8_t> Upper(int Count) { return CommandFrame(Wire::Command::DispenseUpper, Digits(Count)); }
std::vector<uint8_t> Lower(int Count) { return CommandFrame(Wire::Command::DispenseLower, Digits(Count)); }

// The frames a second apart.
std::vector<TStep> SecondBySecond(const std::vector<std::vector<uint8_t>>& Frames) {
  std::vector<TStep> Steps;
  // The size is read before the frame is added, so the first frame is sent at 0 ms, the second at
  // 1,000 and the third at 2,000. The cast makes the product a signed 64-bit number, as the braces
  // refuse a narrowing conversion from size_t. A second is enough for the slowest exchange of the
  // wire table, the late ACK, whose reply is out at 612 ms.
  for (const std::vector<uint8_t>& Frame : Frames) Steps.push_back({static_cast<int64_t>(Steps.size()) * 1000, Frame});
  return Steps;
}

// Finds the table row by the command byte, which a reply carries at index 3. The pointer leads
// into the table itself, so nothing is copied and the caller owns nothing. Null means no command
// has that byte; Named then falls back to a count of bytes.
const TCommandRow* RowOf(uint8_t Command) {
  for (const TCommandRow& Row : CommandRows())
    if (Row.Byte == Command) return &Row;
  return nullptr;
}

// A burst as a reader of the wire names it: ACK, NAK, another single byte in
// hexadecimal, a whole reply by its cause's code (with what is wrong with
// it), or a count of bytes.
std::string Named(const std::vector<uint8_t>& Bytes) {
  // ACK and NAK are tested before the general case of one byte, which would otherwise name them 06
  // and 15.
  if (Bytes.size() == 1 && Bytes[0] == Wire::kAck) return "ACK";
  if (Bytes.size() == 1 && Bytes[0] == Wire::kNak) return "NAK";
  if (Bytes.size() == 1) {
    // Two hexadecimal digits and the terminating zero. A byte never needs more, so 7F fits exactly
    // and nothing is cut off.
    char Hex[3];
    std::snprintf(Hex, sizeof Hex, "%02X", Bytes[0]);
    return Hex;
  }
  // The length is tested first, so that index 3 exists when it is read. Only the first lead byte
  // is compared. A fragment such as the last three bytes of a split reply gets no row here.
  const TCommandRow* Row = Bytes.size() > 3 && Bytes[0] == Wire::kReplyLead[0] ? RowOf(Bytes[3]) : nullptr;
  // The opening part of a split reply does carry its command byte and finds its row, so its length
  // has to tell it from a whole reply. Four bytes of the seven of a purge reply are named "4
  // bytes", and so are the three that follow by their own count.
  if (!Row || Bytes.size() < Row->ReplyLength) return std::to_string(Bytes.size()) + " bytes";
  // Cut to the length the row gives, so that the block check is the last byte of Reply even when
  // stray bytes follow it in the same burst.
  const std::vector<uint8_t> Reply(Bytes.begin(), Bytes.begin() + Row->ReplyLength);
  // CauseAt counts from the start of the payload, and the three lead bytes come before that. The
  // wire carries a byte for the cause, which the table turns into the three-digit code; a byte the
  // table lacks is shown as "?".
  const std::optional<TErrorCause> Cause = FindErrorCause(Reply[3 + Row->CauseAt]);
  std::string Name = "reply " + (Cause ? std::to_string(Cause->Code) : "?");
  // The check is computed over all bytes but the last and compared with that last one. The cause
  // is still named, so a spoilt reply reads "reply 110 bad block check".
  if (Bcc(Reply, Reply.size() - 1) != Reply.back()) Name += " bad block check";
  // A status reply is ten bytes long, so a burst of thirteen that starts with one ends in " + 3
  // bytes".
  if (Bytes.size() > Reply.size()) Name += " + " + std::to_string(Bytes.size() - Reply.size()) + " bytes";
  return Name;
}

// What the device put on the wire after each step, "WHAT@MS" with MS from
// the step's frame, or "nothing". Unpaced, so the times are the device's
// own pauses. The host takes every reply with an ACK a millisecond after
// its last burst, good or not.
std::vector<std::string> Play(TVirtualDispenserConfig Config, const std::vector<TStep>& Steps) {
  Config.Paced = false;
  // One device plays all the steps, so its notes, jams and counts of occasions carry over from
  // step to step. With jam_after = 7 the first five notes go out, the next five reach the limit
  // and jam, and a single note after that still meets the jam.
  TVirtualDispenser Device(Config);
  std::vector<std::string> Seen;
  for (const TStep& Step : Steps) {
    // The step's own time is kept, because the times in the result are counted from it and not
    // from the start of the session.
    const TWireTime At = milliseconds(Step.AtMs);
    std::vector<TWireBurst> Bursts = Device.Receive(Step.Frame, At);
    // A device that is not idle is waiting for the host to take its reply. It must have sent at
    // least one burst for this frame, as the ACK is timed from the last of them.
    if (!Device.Idle()) {
      // With the reply at 12 ms the ACK arrives at 13 ms. Garbage set to follow 50 ms later is
      // therefore seen at 63 ms, as GarbageAfterTheHostsAck expects.
      const std::vector<TWireBurst> After =
          Device.Receive(std::vector<uint8_t>{Wire::kAck}, Bursts.back().At + milliseconds(1));
      // What the ACK brought out joins the same step's line. Appending keeps the order of time, as
      // the ACK was given after the last burst already there.
      Bursts.insert(Bursts.end(), After.begin(), After.end());
    }
    std::string Line;
    for (const TWireBurst& Burst : Bursts)
      Line += (Line.empty() ? "" : ", ") + Named(Burst.Bytes) + "@" +
              std::to_string(duration_cast<milliseconds>(Burst.At - At).count());
    // A silent step still gets an entry. Without it the later answers would move up and be
    // compared with the wrong steps.
    Seen.push_back(Line.empty() ? "nothing" : Line);
  }
  return Seen;
}

// Starts from a default configuration, so whatever the text leaves out keeps its default. The name
// scenario.toml only appears in messages; no such file is opened. A mistake in the text is thrown
// as TScenarioError and fails the test that asked for it.
TVirtualDispenserConfig FromScenario(const std::string& Text) {
  TVirtualDispenserConfig Config;
  ReadScenario(Text, "scenario.toml", Config);
  return Config;
}

// ---- Scenario lines on the wire ---------------------------------------------

struct TWireCase {
  // Becomes the last part of the test's name, so it has to be unique within its table and made of
  // letters, digits and underscores, or GoogleTest refuses it.
  const char* Name;
  const char* Scenario;
  std::vector<TStep> Steps;
  // One line for each step, in the same order, compared whole. With from = 4 and every = 2 the
  // rule acts on frames 4 and 6 of seven, so the fourth and sixth entries are NAK@2 and the others
  // are good.
  std::vector<std::string> Expected;
};

// GoogleTest finds this overload through the namespace of the type, and so prints a failing case
// by its name instead of dumping its bytes.
void PrintTo(const TWireCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Empty because each case is complete in its parameter. Play builds a new device every time, so no
// case depends on another having run.
class ScenarioOnTheWire : public testing::TestWithParam<TWireCase> {};

TEST_P(ScenarioOnTheWire, DeviceAnswersAsTheScenarioSays) {
  EXPECT_EQ(Play(FromScenario(GetParam().Scenario), GetParam().Steps), GetParam().Expected);
}

// The answer to a command with nothing wrong: the ACK 2 ms after the frame and the reply 10 ms
// after the ACK. A delayed ACK pushes the reply back with it, which is why LateAck expects 602 and
// 612.
const std::string kGood = "ACK@2, reply 110@12";

// clang-format off
const TWireCase kWireCases[] = {
    {"CassettesContents",
     "[cassettes]\nupper = { notes = 2 }\nlower = { present = false }\n",
     SecondBySecond({Upper(1), Upper(5), Lower(1)}),
     {kGood, "ACK@2, reply 118@12", "ACK@2, reply 130@12"}},
    {"ThirdDispenseUpperAnswersCause129",
     "[[event]]\nwhen = { command = \"dispense-upper\", nth = 3 }\ndo = \"cause\"\ncause = 129\n",
     SecondBySecond({Upper(1), kStatus, Upper(1), Upper(1), Upper(1)}),
     {kGood, kGood, kGood, "ACK@2, reply 129@12", kGood}},
    {"NakEverySecondFrameFromTheFourthOn",
     "[[event]]\nwhen = { from = 4, every = 2 }\ndo = \"nak\"\n",
     SecondBySecond({kStatus, kStatus, kStatus, kStatus, kStatus, kStatus, kStatus}),
     {kGood, kGood, kGood, "NAK@2", kGood, "NAK@2", kGood}},
    // Silent from the ACK, 1,002 ms, to 41,002 ms: the frame at 41,000 ms
    // is lost, the one at 41,100 ms answered.
    {"AfterTheSecondCommandAckAndSilentFor40s",
     "[[event]]\nwhen = { nth = 2 }\ndo = \"silent\"\nfor_ms = 40000\n",
     {{0, kStatus}, {1000, kStatus}, {2000, kStatus}, {41000, kStatus}, {41100, kStatus}},
     {kGood, "ACK@2", "nothing", "nothing", kGood}},
    {"UpperJamsAfterSevenNotesAndStaysJammed",
     "[cassettes]\nupper = { jam_after = 7 }\n",
     SecondBySecond({Upper(5), Upper(5), Upper(1), Lower(1)}),
     {kGood, "ACK@2, reply 113@12", "ACK@2, reply 113@12", kGood}},
    {"JamWithItsOwnCause",
     "[cassettes.lower]\njam_after = 0\njam_cause = 135\n",
     SecondBySecond({Lower(1), Upper(1)}),
     {"ACK@2, reply 135@12", kGood}},
    {"EveryPurgeSplitAtByteFourWith350msPause",
     "[[event]]\nwhen = { command = \"purge\" }\ndo = \"split\"\nat = 4\npause_ms = 350\n",
     SecondBySecond({kStatus, kPurge, kPurge}),
     {kGood, "ACK@2, 4 bytes@12, 3 bytes@362", "ACK@2, 4 bytes@12, 3 bytes@362"}},
    {"OddAnswerOnTheSecondFrame",
     "[[event]]\nwhen = { nth = 2 }\ndo = \"odd-answer\"\nbyte = 0x7F\n",
     SecondBySecond({kStatus, kStatus, kStatus}),
     {kGood, "7F@2", kGood}},
    {"LateAck",
     "[[event]]\ndo = \"late-ack\"\nlate_ms = 600\nwhen = { times = 1 }\n",
     SecondBySecond({kStatus, kStatus}),
     {"ACK@602, reply 110@612", kGood}},
    {"BadBlockCheckOnEveryStatusOnly",
     "[[event]]\nwhen = { command = \"status\" }\ndo = \"bad-bcc\"\n",
     SecondBySecond({Upper(1), kStatus, kStatus}),
     {kGood, "ACK@2, reply 110 bad block check@12", "ACK@2, reply 110 bad block check@12"}},
    {"TrailingBytesOnce",
     "[[event]]\nwhen = { times = 1 }\ndo = \"trailing\"\nbytes = 3\n",
     SecondBySecond({kStatus, kStatus}),
     {"ACK@2, reply 110 + 3 bytes@12", kGood}},
    {"GarbageAfterTheHostsAck",
     "[[event]]\nwhen = { nth = 1 }\ndo = \"garbage\"\nbytes = 5\nafter_ms = 50\n",
     SecondBySecond({kStatus, kStatus}),
     {"ACK@2, reply 110@12, 5 bytes@63", kGood}},
    // Each rule counts the occasions of its own command.
    {"RulesOfOneKindCountApart",
     "[[event]]\nwhen = { command = \"status\", nth = 2 }\ndo = \"nak\"\n"
     "[[event]]\nwhen = { command = \"dispense-upper\", nth = 1 }\ndo = \"nak\"\n",
     SecondBySecond({kStatus, Upper(1), kStatus, Upper(1)}),
     {kGood, "NAK@2", "NAK@2", kGood}},
    // Both count every occasion; on one they share, the first in the file acts.
    {"EventsOfOneKindEachCountEveryOccasion",
     "[[event]]\nwhen = { times = 1 }\ndo = \"split\"\nat = 4\n"
     "[[event]]\nwhen = { nth = 1 }\ndo = \"split\"\nat = 2\n"
     "[[event]]\nwhen = { nth = 2 }\ndo = \"split\"\nat = 3\n",
     SecondBySecond({kStatus, kStatus, kStatus}),
     {"ACK@2, 4 bytes@12, 6 bytes@362", "ACK@2, 3 bytes@12, 7 bytes@362", kGood}},
    {"TimesEndsARule",
     "[[event]]\nwhen = { from = 2, times = 2 }\ndo = \"nak\"\n",
     SecondBySecond({kStatus, kStatus, kStatus, kStatus, kStatus}),
     {kGood, "NAK@2", "NAK@2", kGood, kGood}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Simulator, ScenarioOnTheWire, testing::ValuesIn(kWireCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A cause set by a scenario must stand in place of the dispensing, not merely change the reply
// afterwards. The device is driven directly instead of through Play, because the payload and the
// cassette have to be looked at.
TEST(Scenario, ARefusedCommandCarriesNothingOut) {
  TVirtualDispenserConfig Config =
      FromScenario("[[event]]\nwhen = { command = \"dispense-upper\" }\ndo = \"cause\"\ncause = 132\n");
  Config.Paced = false;
  TVirtualDispenser Device(Config);
  const std::vector<TWireBurst> Out = Device.Receive(Upper(5), TWireTime(0));
  // The ACK and the reply. The test stops here if either is absent, since the next line reads the
  // second burst.
  ASSERT_EQ(Out.size(), 2u);
  const std::vector<uint8_t> Payload = ReplyPayload(Out[1].Bytes);
  // The scenario gives the code 132, while the reply holds the byte that stands for that cause,
  // hence the named constant. The checked access throws on a payload that is too short instead of
  // reading past its end.
  EXPECT_EQ(Payload.at(Wire::DispenseReply::ErrorCause), Cause::JamAtEjt);
  EXPECT_EQ(CountAt(Payload, Wire::DispenseReply::Withdraw), 0);
  EXPECT_EQ(CountAt(Payload, Wire::DispenseReply::Dispensed), 0);
  // The upper cassette starts with 500 notes by default. Had the five been paid out before the
  // refusal, 495 would be left.
  EXPECT_EQ(Device.Notes().Cassette(TCassetteId::Upper).Notes, 500);
}

// ---- The flags are the short form of scenario lines -------------------------

struct TShortFormCase {
  const char* Name;
  // In the order they would be typed, without the program's name; Read turns them round for the
  // parser.
  std::vector<std::string> Flags;
  const char* Scenario;
};

void PrintTo(const TShortFormCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Compares two ways of giving the same setting by what the device then sends, so the two
// configurations may differ inside as long as the wire is the same.
class ShortForm : public testing::TestWithParam<TShortFormCase> {
 protected:
  static TVirtualDispenserConfig Read(std::vector<std::string> Arguments) {
    TSimCommandLine CommandLine;
    // CLI11 takes arguments from the back of the vector. Left unturned, {"--nak", "2"} would be
    // read as a lone 2 followed by an option without its value. The vector is taken by value, so
    // the case's own flags stay as they are.
    std::reverse(Arguments.begin(), Arguments.end());  // as CLI11 takes a vector
    CommandLine.App().parse(Arguments);
    // Returned by value, because CommandLine ends with this function.
    return CommandLine.Options().Device;
  }

  TTemporaryFolder Folder;
};

// Enough of every occasion for each fault: frames, replies, exchanges, notes.
const std::vector<TStep> kSession = SecondBySecond({kStatus, Upper(5), Lower(1), kPurge, kStatus, Upper(2), kStatus});

TEST_P(ShortForm, FlagsAndTheirScenarioLinesPutTheSameBytesOnTheWire) {
  const std::string File = (Folder.Path() / "short.toml").string();
  // The stream is a temporary, closed at the end of this statement, so the whole text is in the
  // file before Read opens it. A named stream could still hold part of it in its buffer.
  std::ofstream(File) << GetParam().Scenario;
  const std::vector<std::string> ByFlags = Play(Read(GetParam().Flags), kSession);
  EXPECT_EQ(Play(Read({"--scenario", File}), kSession), ByFlags);
  // Guards against a comparison that proves nothing: if flag and scenario were both ignored, the
  // line above would hold all the same. The session must therefore give every fault in the table
  // an occasion to show.
  EXPECT_NE(ByFlags, Play({}, kSession)) << "the flags change nothing";
}

// clang-format off
const TShortFormCase kShortForms[] = {
    {"Nak", {"--nak", "2"}, "[[event]]\ndo = \"nak\"\nwhen = { times = 2 }\n"},
    {"OddAnswer", {"--odd-answer", "1:7F"}, "[[event]]\ndo = \"odd-answer\"\nbyte = 0x7F\nwhen = { times = 1 }\n"},
    {"Silent", {"--silent", "2"}, "[[event]]\ndo = \"silent\"\nwhen = { times = 2 }\n"},
    {"LateAck", {"--late-ack", "2:700"}, "[[event]]\ndo = \"late-ack\"\nlate_ms = 700\nwhen = { times = 2 }\n"},
    {"BadBcc", {"--bad-bcc", "3"}, "[[event]]\ndo = \"bad-bcc\"\nwhen = { times = 3 }\n"},
    {"Split", {"--split", "2:4:500"}, "[[event]]\ndo = \"split\"\nat = 4\npause_ms = 500\nwhen = { times = 2 }\n"},
    {"SplitInHalf", {"--split", "1"}, "[[event]]\ndo = \"split\"\nwhen = { times = 1 }\n"},
    {"Trailing", {"--trailing", "1:5"}, "[[event]]\ndo = \"trailing\"\nbytes = 5\nwhen = { times = 1 }\n"},
    {"Garbage", {"--garbage", "2:16:20"}, "[[event]]\ndo = \"garbage\"\nbytes = 16\nafter_ms = 20\nwhen = { times = 2 }\n"},
    // The last flag of a kind stands in place of the one before it.
    {"LaterFlagOfAKindReplaces", {"--split", "3:4", "--split", "1:6"}, "[[event]]\ndo = \"split\"\nat = 6\nwhen = { times = 1 }\n"},
    {"Cassettes",
     {"--upper", "3", "--no-lower", "--reject-rate", "0.5", "--seed", "7", "--max-rejects", "1"},
     "[cassettes]\nupper = { notes = 3 }\nlower = { present = false }\nreject_rate = 0.5\nseed = 7\nmax_rejects = 1\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Simulator, ShortForm, testing::ValuesIn(kShortForms),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Mistakes -----------------------------------------------------------------

struct TMistakeCase {
  const char* Name;
  const char* Scenario;
  // The whole message, compared exactly, with the file's name and a line number that counts from
  // 1. Changing the wording of an error means changing it here too.
  const char* Message;
};

void PrintTo(const TMistakeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ScenarioMistake : public testing::TestWithParam<TMistakeCase> {};

TEST_P(ScenarioMistake, IsRefusedWithItsFileAndLine) {
  TVirtualDispenserConfig Config;
  try {
    ReadScenario(GetParam().Scenario, "scenario.toml", Config);
    // FAIL leaves the test at once, so the checks after the handler run only for a scenario that
    // was refused.
    FAIL() << "taken";
  } catch (const TScenarioError& Mistake) {
    // Made into a string so that the texts are compared; two plain character pointers would be
    // compared as addresses.
    EXPECT_EQ(std::string(Mistake.what()), GetParam().Message);
  }
  // Scenarios that begin with EVENT set the upper notes to 1 before their mistake, so a reader
  // that applied settings as it went would leave 1 here instead of the default 500.
  EXPECT_EQ(Config.Notes.Upper.Notes, 500) << "a refused scenario changes nothing";
  EXPECT_TRUE(Config.Faults.Rules().empty()) << "a refused scenario changes nothing";
}

#define EVENT "[cassettes]\nupper = { notes = 1 }\n[[event]]\n"
// In the order the messages list them. An action added to the reader has to be added here at the
// same place.
#define ACTIONS "nak, odd-answer, silent, late-ack, bad-bcc, split, trailing, garbage, cause"

// clang-format off
const TMistakeCase kMistakes[] = {
    {"NotToml", "[cassettes\nupper = 3\n", "scenario.toml:1: Error while parsing table header: expected ']', saw '\\n'"},
    {"UnknownTable", "[device]\nbaud = 9600\n", "scenario.toml:1: unknown setting 'device'; here there are cassettes, event"},
    {"CassettesNotATable", "\n\ncassettes = 3\n", "scenario.toml:3: cassettes must be a table of settings"},
    {"UnknownCassette", "[cassettes]\nmiddle = { notes = 3 }\n",
     "scenario.toml:2: unknown setting 'middle'; here there are upper, lower, reject_rate, seed, max_rejects"},
    {"NotesBelowZero", "[cassettes]\nupper = { notes = -1 }\n", "scenario.toml:2: notes must be a whole number from 0 to 100000"},
    {"NotesInQuotes", "[cassettes.lower]\nnotes = \"5\"\n", "scenario.toml:2: notes must be a whole number from 0 to 100000"},
    {"PresentNotTrueOrFalse", "[cassettes]\nlower = { present = 0 }\n", "scenario.toml:2: present must be true or false"},
    {"RejectRateAboveOne", "[cassettes]\nreject_rate = 1.5\n", "scenario.toml:2: reject_rate must be a number from 0 to 1"},
    {"JamCauseNotACode", "[cassettes]\nupper = { jam_after = 7, jam_cause = 99 }\n",
     "scenario.toml:2: jam_cause must be a whole number from 110 to 136"},
    {"EventWithNothingToDo", EVENT "when = { nth = 2 }\n", "scenario.toml:3: the event says nothing to do: do = one of " ACTIONS},
    {"UnknownAction", EVENT "do = \"explode\"\n", "scenario.toml:4: unknown action 'explode'; do = one of " ACTIONS},
    {"UnknownCommand", EVENT "do = \"nak\"\nwhen = { command = \"dispense-middle\" }\n",
     "scenario.toml:5: unknown command 'dispense-middle'; the commands are status, purge, test-upper, test-lower, "
     "dispense-upper, dispense-lower, dispense-both"},
    {"SettingOfAnotherAction", EVENT "do = \"nak\"\nat = 4\n",
     "scenario.toml:5: unknown setting 'at' of nak; here there are when, do"},
    {"UnknownWhen", EVENT "do = \"nak\"\nwhen = { after = 4 }\n",
     "scenario.toml:5: unknown setting 'after'; here there are command, nth, from, every, times"},
    {"NthWithFrom", EVENT "do = \"nak\"\nwhen = { nth = 3, from = 2 }\n",
     "scenario.toml:5: nth names one occasion: it takes no from, every or times"},
    {"EveryZero", EVENT "do = \"nak\"\nwhen = { every = 0 }\n", "scenario.toml:5: every must be a whole number from 1 to 1000000000"},
    {"WhenNotATable", EVENT "do = \"nak\"\nwhen = 3\n", "scenario.toml:5: when must be a table of settings"},
    {"CauseWithoutItsCode", EVENT "do = \"cause\"\n", "scenario.toml:3: do = \"cause\" needs cause"},
    {"CauseOutsideTheTable", EVENT "do = \"cause\"\ncause = 137\n", "scenario.toml:5: cause must be a whole number from 110 to 136"},
    {"OddAnswerThatIsAnAck", EVENT "do = \"odd-answer\"\nbyte = 0x06\n", "scenario.toml:5: '06' is ACK or NAK, not an odd answer"},
    {"SplitBeyondTheLongestReply", EVENT "do = \"split\"\nat = 21\n", "scenario.toml:5: at must be a whole number from 0 to 20"},
    {"SilenceLongerThanTenMinutes", EVENT "do = \"silent\"\nfor_ms = 600001\n",
     "scenario.toml:5: for_ms must be a whole number from 0 to 600000"},
    {"EventNotAList", "event = 3\n", "scenario.toml:1: event must be a list of tables, each headed [[event]]"},
    {"EventOfNumbers", "event = [1]\n", "scenario.toml:1: event must be a table of settings"},
    // The mistake is in the second event: nothing of the first is kept.
    {"MistakeAfterAGoodEvent", EVENT "do = \"nak\"\n[[event]]\ndo = \"nak\"\nwhen = { times = 0 }\n",
     "scenario.toml:7: times must be a whole number from 1 to 1000000000"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Simulator, ScenarioMistake, testing::ValuesIn(kMistakes),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// What reading the file at Path is refused for; "taken" when it is not.
std::string RefusalOfFile(const std::string& Path) {
  TVirtualDispenserConfig Config;
  try {
    ReadScenarioFile(Path, Config);
  } catch (const TScenarioError& Mistake) {
    // Copied into the returned string before the exception, which owns the text, is gone.
    return Mistake.what();
  }
  // No refusal reads like this, so a file that was wrongly accepted shows up as a plain mismatch.
  return "taken";
}

TEST(Scenario, AFileThatCannotBeReadIsNamed) {
  TTemporaryFolder Folder;
  const std::string Missing = (Folder.Path() / "missing.toml").string();
  // The message gives the path as it was passed and no line number, since no line was reached. Its
  // ending is the system's own wording for a file that does not exist.
  EXPECT_EQ(RefusalOfFile(Missing), Missing + ": cannot be read: No such file or directory");
  EXPECT_EQ(RefusalOfFile(Folder.Path().string()), Folder.Path().string() + ": is a folder, not a scenario");
}

}  // namespace
