// kesmar-cli --com N COMMAND... against kesmar-sim on a pseudo-terminal: the
// log lines, the exit statuses, stopping at the first failure, JSON Lines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>

#include "CliFixture.h"
#include "LogLine.h"

namespace {

constexpr unsigned kPort = 4;
// The same port as command-line text. It must be defined above kStatusCases: objects in one file
// are initialised in order, and that table copies this string into its argument lists.
const std::string kCom = std::to_string(kPort);

// Matches whole lines only, code and text together, so a line that merely contains the text does
// not count.
bool Has(const std::vector<std::string>& Lines, const std::string& Line) {
  return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

// ---- Exit statuses ----------------------------------------------------------

struct TStatusCase {
  const char* Name;
  std::vector<std::string> Sim;  // no simulator when it holds "none"
  std::vector<std::string> Cli;
  // Going by the table: 0 is good, 1 a device error cause, 2 a usage error, 3 a failed exchange
  // and 4 a port that cannot be opened.
  int Status;
  const char* LastLine;  // the last line on standard output, "" for none
  const char* Error;     // a piece of standard error, "" for none
};

class ExitStatus : public CliTest, public testing::WithParamInterface<TStatusCase> {};

TEST_P(ExitStatus, TellsTheOutcome) {
  const TStatusCase& Case = GetParam();
  // Only a list that is exactly "none" leaves the port without a simulator. An empty list still
  // starts one, with no extra options, as the good case needs.
  if (Case.Sim != std::vector<std::string>{"none"}) StartSim(kPort, Case.Sim);
  const TCliRun Run = RunCli(Case.Cli);
  EXPECT_EQ(Run.Status, Case.Status) << Run.Out << Run.Err;
  const std::vector<std::string> Lines = Run.OutLines();
  // An empty LastLine asks for no output at all, not for a blank last line. That is how the usage
  // errors prove that nothing was logged before they were refused. In the other branch the test
  // for empty Lines comes first, because back() on an empty vector is undefined.
  if (*Case.LastLine == '\0')
    EXPECT_TRUE(Lines.empty()) << Run.Out;
  else
    EXPECT_EQ(Lines.empty() ? "" : Lines.back(), Case.LastLine) << Run.Out;
  // Searching for "" succeeds at position 0, so a case with an empty Error puts no condition on
  // standard error.
  EXPECT_NE(Run.Err.find(Case.Error), std::string::npos) << Run.Err;
}

// clang-format off
const TStatusCase kStatusCases[] = {
    {"GoodEvenWithTheGoodCauseLine", {}, {"--com", kCom, "status", "test-upper", "dispense-upper 5"}, 0,
     "110 : Error couse: Good", ""},
    {"DeviceErrorCause", {"--no-upper"}, {"--com", kCom, "test-upper"}, 1,
     "129 : Error couse: Upper Cassette is not recognized", ""},
    {"EmptyCassetteIsADeviceErrorToo", {"--upper", "2"}, {"--com", kCom, "dispense-upper", "5"}, 1,
     "118 : Error couse: Upper Bill- End", ""},
    {"NakToEverySend", {"--nak", "3"}, {"--com", kCom, "status"}, 3, "151 : <-NSC", ""},
    {"OddAnswerToTheFrame", {"--odd-answer", "1"}, {"--com", kCom, "purge"}, 3,
     "Ошибка : 104 : Dispanser replied with unknown communication command:1B", ""},
    {"NoPort", {"none"}, {"--com", "200", "status"}, 4, "100 : Не удалось открыть COM порт",
     "COM200 cannot be opened: "},
    {"CountOutOfRange", {"none"}, {"--com", kCom, "dispense-upper", "61"}, 2, "", "from 1 to 60"},
    {"CountCutTo8BitsIsRefused", {"none"}, {"--com", kCom, "dispense-both", "256", "1"}, 2, "", "from 0 to 60"},
    {"BothCountsZero", {"none"}, {"--com", kCom, "dispense-both 0 0"}, 2, "", "asks for no note"},
    {"UnknownCommand", {"none"}, {"--com", kCom, "status", "dispence-upper", "5"}, 2, "", "'dispence-upper' is not a command"},
    {"NoPortNumber", {"none"}, {"status"}, 2, "", "--com N is needed"},
    {"PortNumberOutOfRange", {"none"}, {"--com", "256", "status"}, 2, "", "--com"},
    {"NoCommand", {"none"}, {"--com", kCom}, 2, "", "no command"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cli, ExitStatus, testing::ValuesIn(kStatusCases),
                         [](const testing::TestParamInfo<TStatusCase>& Info) { return Info.param.Name; });

// ---- A sequence --------------------------------------------------------------

TEST_F(CliTest, ASequenceStopsAtItsFirstFailureUnlessToldToKeepGoing) {
  // Without the upper cassette the second of the three commands fails, so there is one command
  // before the failure to be run and one after it to be left out.
  StartSim(kPort, {"--no-upper"});
  const TCliRun Stopped = RunCli({"--com", kCom, "purge", "test-upper", "test-lower"});
  EXPECT_EQ(Stopped.Status, 1);
  const std::vector<std::string> Lines = Stopped.OutLines();
  EXPECT_TRUE(Has(Lines, "218 : ->PURGE"));
  EXPECT_TRUE(Has(Lines, "214 : ->UPPER_ONE_BILL"));
  EXPECT_FALSE(Has(Lines, "213 : ->LOWER_ONE_BILL")) << "ran past the failure";
  EXPECT_NE(Stopped.Err.find("stopped after \"test-upper\""), std::string::npos) << Stopped.Err;

  // The same simulator serves this run too. Here test-lower does run and ends good, so a status of
  // 1 shows that a later success does not wipe out the earlier device error.
  const TCliRun Kept = RunCli({"--com", kCom, "--keep-going", "test-upper", "test-lower"});
  EXPECT_EQ(Kept.Status, 1) << "the device error is still reported";
  EXPECT_EQ(Kept.OutLines().back(), "110 : Error couse: Good");
  // The counts span both runs: two commands up to the stop, then two with --keep-going, which
  // makes 4. Had the first run gone on to test-lower, there would be 5.
  const TSimStats Stats = StopSim(kPort);
  EXPECT_EQ(Stats.Commands, 4) << "purge, test-upper, then test-upper and test-lower";
}

// The two failures come in this order on purpose: status alone would exit with 3 and test-upper
// alone with 1. The run must end with 3, so the exit status is not simply that of the last command
// to fail.
TEST_F(CliTest, AFailedExchangeOutranksALaterDeviceErrorInTheExitStatus) {
  // status gets NAK to all three sends; test-upper then a device error cause.
  StartSim(kPort, {"--no-upper", "--nak", "3"});
  // The three NAKs are used up by the three sends of status, so the frame of test-upper is
  // accepted and gets a real answer from the device.
  const TCliRun Run = RunCli({"--com", kCom, "--keep-going", "status", "test-upper"});
  EXPECT_EQ(Run.Status, 3) << Run.Out;
  EXPECT_EQ(Run.OutLines().back(), "129 : Error couse: Upper Cassette is not recognized");
}

// A frame ACKed after the host stopped waiting for the ACK: the device
// still answers it, and the next command's frame waits for that answer to
// pass instead of taking it for its own; the answer is kept as a raw read.
TEST_F(CliTest, TheCommandAfterALateAckWaitsForTheLateAnswerAndKeepsIt) {
  StartSim(kPort, {"--late-ack", "1:600"});
  // The first command is expected to fail, so without --keep-going the dispense would never be
  // sent. The failure also explains the status of 3 below, although the dispense succeeds.
  const TCliRun Run = RunCli({"--com", kCom, "--keep-going", "status", "dispense-upper 2"});
  EXPECT_EQ(Run.Status, 3) << Run.Out;
  const std::vector<std::string> Lines = Run.OutLines();
  // Only the start of the line is compared: the ACK byte 6 and the first bytes of the reply, which
  // arrived in one read. The rest of the reply is left open.
  const auto Drained = std::find_if(Lines.begin(), Lines.end(),
                                    [](const std::string& Line) { return Line.starts_with("1 :  6 1 50 2 46 "); });
  EXPECT_NE(Drained, Lines.end()) << "the late ACK and status reply, as a raw read\n" << Run.Out;
  // This result can only come from the dispense command's own reply, so the late status reply was
  // not taken in its place.
  EXPECT_TRUE(Has(Lines, "306 : Upper bills. Withdraw:2 Dispensed:2 Rejected:0")) << Run.Out;
  const TSimStats Stats = StopSim(kPort);
  EXPECT_EQ(Stats.Commands, 2);
  EXPECT_EQ(Stats.Replies, 2) << "no reply had to be sent again";
  // The device answered both commands, yet only the dispense reply counts as taken; the late one
  // was read and passed over.
  EXPECT_EQ(Stats.RepliesTaken, 1);
}

// The run's journal holds what standard output showed, and standard error
// says where it is.
TEST_F(CliTest, AOnePortRunSaysWhereItsJournalIs) {
  StartSim(kPort);
  const TCliRun Run = RunCli({"--com", kCom, "status"});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  // The lambda is called on the spot so that Said can be const. An smatch keeps iterators into the
  // searched string, so Run has to live, unchanged, as long as Said is used.
  const std::smatch Said = [&Run] {
    std::smatch Match;
    std::regex_search(Run.Err, Match, std::regex("kesmar-cli(\\.exe)?: journal (.+\\.log)\r?\n"));
    return Match;
  }();
  // Three entries are the whole match, the optional ".exe" and the path, which is therefore
  // Said[2]. Without a match the size is 0, and the test must end here because the path is used
  // below.
  ASSERT_EQ(Said.size(), 3u) << Run.Err;
  // Named by the program, the port and the time, on Windows as on Linux.
  EXPECT_TRUE(std::regex_search(
      Said[2].str(), std::regex("[/\\\\]kesmar-cli_COM" + kCom + "_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.log$")))
      << Said[2];
  // If the file cannot be opened, Journal is simply empty and the search below reports it.
  std::ifstream File(HostPath(Said[2].str()));
  const std::string Journal{std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
  EXPECT_NE(Journal.find("110 : Error couse: Good"), std::string::npos) << Said[2] << ":\n" << Journal;
}

// ---- JSON Lines ---------------------------------------------------------------

TEST_F(CliTest, JsonLinesParseAndMatchTheTextLines) {
  // The rejects make the withdrawn count differ from the dispensed one, so that the sums below are
  // put to the test. The seed is fixed, but both runs draw on the same running simulator, so the
  // second does not repeat the figures of the first.
  StartSim(kPort, {"--reject-rate", "0.3", "--seed", "5"});
  const std::vector<std::string> Commands = {"status", "dispense-upper 7", "dispense-both 3 4", "read"};
  std::vector<std::string> Arguments = {"--com", kCom};
  Arguments.insert(Arguments.end(), Commands.begin(), Commands.end());
  const TCliRun Text = RunCli(Arguments);
  // Both runs use the same arguments except for this one, so any difference in the sequence of
  // lines comes from the output format.
  Arguments.push_back("--json");
  const TCliRun Json = RunCli(Arguments);
  ASSERT_EQ(Text.Status, 0) << Text.Out << Text.Err;
  ASSERT_EQ(Json.Status, 0) << Json.Out << Json.Err;

  std::vector<std::string> Shown;
  std::vector<nlohmann::json> CommandObjects;
  for (const std::string& Line : Json.OutLines()) {
    const nlohmann::json Object = nlohmann::json::parse(Line);  // throws on a line that is not JSON
    ASSERT_TRUE(Object.contains("time") && Object["time"].is_string()) << Line;
    // Milliseconds and a numeric offset such as +02:00 are both required; a time ending in Z would
    // not match. The regex is static so that it is compiled once and not for each line.
    static const std::regex LocalTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(Object["time"].get<std::string>(), LocalTime)) << Line;
    EXPECT_EQ(Object["port"], kPort);
    // Command objects have no counterpart in the text output. They are set aside so that Shown can
    // be compared with the text lines one for one.
    if (Object["type"] == "command") {
      CommandObjects.push_back(Object);
      continue;
    }
    ASSERT_EQ(Object["type"], "line") << Line;
    // The line is built again from its code and text, so the three members of the object cannot
    // drift apart unnoticed.
    const std::string Rendered = LogLine(Object["code"].get<int32_t>(), Object["text"].get<std::string>());
    EXPECT_EQ(Object["line"], Rendered);
    Shown.push_back(Rendered);
    const int Code = Object["code"];
    // Every withdrawn note is either dispensed or rejected: with 2 rejects, 9 = 7 + 2. The text is
    // then rebuilt from the fields, so both must carry the same figures.
    if (Code == 306) {
      const nlohmann::json& Fields = Object.at("fields");
      EXPECT_EQ(Fields["withdraw"].get<int>(), Fields["dispensed"].get<int>() + Fields["rejected"].get<int>());
      EXPECT_EQ(Fields["dispensed"], 7);
      EXPECT_EQ(Object["text"], "Upper bills. Withdraw:" + std::to_string(Fields["withdraw"].get<int>()) +
                                    " Dispensed:7 Rejected:" + std::to_string(Fields["rejected"].get<int>()));
    }
    if (Code == 308) {
      EXPECT_EQ(Object.at("fields").size(), 6u);
    }
    if (Code == 303) {
      EXPECT_EQ(Object.at("fields")["sensor0"], 3) << "both cassettes in place";
    }
  }
  // The second run dispensed from the same cassettes, so only the figures differ.
  ASSERT_EQ(Shown.size(), Text.OutLines().size());
  // The first four characters hold the code, as in "306 " or "1 : ", so this compares the order of
  // the codes and not the figures. The size check above keeps the index within both lists.
  for (size_t i = 0; i < Shown.size(); ++i)
    EXPECT_EQ(Shown[i].substr(0, 4), Text.OutLines()[i].substr(0, 4)) << "line " << i;

  // One object for each command, in the order given, with the command spelled as it was on the
  // command line, its count included.
  ASSERT_EQ(CommandObjects.size(), Commands.size());
  for (size_t i = 0; i < Commands.size(); ++i) {
    EXPECT_EQ(CommandObjects[i]["command"], Commands[i]);
    EXPECT_EQ(CommandObjects[i]["outcome"], "good");
    EXPECT_GT(CommandObjects[i]["duration_ms"].get<double>(), 0.0);
  }
  EXPECT_EQ(CommandObjects[0]["error_cause"]["code"], 110);
}

TEST_F(CliTest, JsonTellsADeviceErrorAndAPortThatWouldNotOpen) {
  StartSim(kPort, {"--no-lower"});
  const TCliRun Run = RunCli({"--com", kCom, "--json", "test-lower"});
  EXPECT_EQ(Run.Status, 1);
  // The command object closes the output of its command, after the line objects, so the last line
  // is the one to parse.
  const nlohmann::json Command = nlohmann::json::parse(Run.OutLines().back());
  EXPECT_EQ(Command["outcome"], "device-error");
  EXPECT_EQ(Command["error_cause"]["code"], 130);
  EXPECT_EQ(Command["error_cause"]["text"], "Error couse: Lower Cassette is not recognized");

  // No simulator runs on port 201. The last object is then of type "port" instead of "command",
  // and the exit status is 4, as in the text mode.
  const TCliRun Closed = RunCli({"--com", "201", "--json", "status"});
  EXPECT_EQ(Closed.Status, 4);
  const nlohmann::json Port = nlohmann::json::parse(Closed.OutLines().back());
  EXPECT_EQ(Port["type"], "port");
  EXPECT_EQ(Port["opened"], false);
  // The wording of the reason is left open; it only has to be there.
  EXPECT_FALSE(Port["reason"].get<std::string>().empty());
}

}  // namespace
