// kesmar-cli burn-in against several kesmar-sim programs at once: the summary
// against each simulator's own counts, and Ctrl+C.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "CliFixture.h"
#include "ComPortMap.h"

namespace {

using namespace std::chrono_literals;

// Reads standard error until a line holds Piece; false when none does in time.
bool AwaitErrorLine(TChildProcess& Cli, const std::string& Piece, std::chrono::milliseconds Timeout = 20s) {
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  while (std::chrono::steady_clock::now() < Deadline) {
    const std::optional<std::string> Line = Cli.ReadErrorLine(Timeout);
    if (!Line) return false;
    if (Line->find(Piece) != std::string::npos) return true;
  }
  return false;
}

nlohmann::json PortOf(const nlohmann::json& Summary, unsigned Port) {
  for (const nlohmann::json& Entry : Summary.at("ports"))
    if (Entry.at("port") == Port) return Entry;
  ADD_FAILURE() << "no COM" << Port << " in " << Summary.dump();
  return {};
}

TEST_F(CliTest, BurnInOfThreeDispensersWithFaultsAndRejectsMatchesEachSimulatorsCounts) {
  const std::map<unsigned, std::vector<std::string>> Devices = {
      // NAK to the first command's three sends, then to one send of the next.
      {11, {"--reject-rate", "0.25", "--seed", "3", "--nak", "4"}},
      // The upper cassette runs out; two replies are spoiled and sent again.
      {12, {"--upper", "4", "--bad-bcc", "2"}},
      // No lower cassette, many rejects, and one frame answered with an odd byte.
      {13, {"--no-lower", "--reject-rate", "0.5", "--max-rejects", "99", "--odd-answer", "1"}},
  };
  for (const auto& [Port, Arguments] : Devices) StartSim(Port, Arguments);
  const TCliRun Run = RunCli({"burn-in", "--com", "11-13", "--cycles", "6", "--json", "--sequence",
                              "status, test-upper, dispense-both 2 1, dispense-upper 3"});
  EXPECT_EQ(Run.Status, 3) << "some exchanges got no accepted reply\n" << Run.Err;
  const nlohmann::json Summary = nlohmann::json::parse(Run.Out);
  EXPECT_EQ(Summary["type"], "burn-in");
  EXPECT_EQ(Summary["interrupted"], false);

  for (const auto& [Port, Arguments] : Devices) {
    SCOPED_TRACE("COM" + std::to_string(Port));
    const TSimStats Sim = StopSim(Port);
    const nlohmann::json Ours = PortOf(Summary, Port);
    ASSERT_EQ(Ours["opened"], true);
    EXPECT_EQ(Ours["cycles"], 6);
    EXPECT_EQ(Ours["commands"], 24) << "a burn-in goes on after a failure";
    EXPECT_EQ(Ours["notes_asked"], 6 * (3 + 3));
    const long Accepted = Ours["succeeded"].get<long>() + Ours["failed"]["device-error"].get<long>();
    EXPECT_EQ(Accepted, Sim.RepliesTaken);
    EXPECT_EQ(Sim.Commands, Sim.RepliesTaken) << "every command carried out had its reply taken";
    EXPECT_EQ(Ours["failed"]["no-reply"].get<long>(), 24 - Sim.RepliesTaken);
    EXPECT_EQ(Ours["dispensed"].get<long>(), Sim.Dispensed);
    EXPECT_EQ(Ours["rejected"].get<long>(), Sim.Rejected);
    long Causes = 0;
    for (const nlohmann::json& Cause : Ours["error_causes"]) Causes += Cause["count"].get<long>();
    EXPECT_EQ(Causes, Sim.RepliesTaken) << "each accepted reply brings one error cause";
    EXPECT_GT(Ours["exchange_ms"]["median"].get<double>(), 0.0);
    EXPECT_GE(Ours["exchange_ms"]["p99"].get<double>(), Ours["exchange_ms"]["median"].get<double>());
    const std::filesystem::path Journal = HostPath(Ours["journal"].get<std::string>());
    EXPECT_TRUE(std::filesystem::exists(Journal)) << Ours["journal"];
    // Every port's journal in the one burn-in folder, named by its port.
    EXPECT_EQ(Journal.parent_path().filename(), "burn-in");
    EXPECT_TRUE(Journal.filename().string().starts_with("kesmar-cli_COM" + std::to_string(Port) + "_")) << Journal;
  }
  // Each fault shows where it was armed.
  EXPECT_EQ(PortOf(Summary, 11)["failed"]["no-reply"], 1);
  EXPECT_GT(PortOf(Summary, 11)["rejected"], 0);
  EXPECT_GT(PortOf(Summary, 12)["failed"]["device-error"], 0) << "Upper Bill- End";
  EXPECT_EQ(PortOf(Summary, 13)["failed"]["no-reply"], 1);
  EXPECT_GT(PortOf(Summary, 13)["failed"]["device-error"], 0) << "Lower Cassette is not recognized";
}

TEST_F(CliTest, CtrlCEndsEveryPortAndLeavesNoPortHeld) {
  for (unsigned Port : {14u, 15u}) StartSim(Port);
  const std::unique_ptr<TChildProcess> Process =
      StartCliProgram({"burn-in", "--com", "14,15", "--json", "--progress-every", "1", "--sequence",
                       "status, dispense-upper 1, test-lower"});
  TChildProcess& Cli = *Process;
  ASSERT_TRUE(AwaitErrorLine(Cli, "COM15  cycle")) << "no progress line";
  Cli.Signal(SIGINT);
  const std::string Summary = LinuxText(Cli.RemainingOutput());
  EXPECT_EQ(Cli.Wait(10s), std::optional<int>(130));
  EXPECT_NE(Cli.ErrorOutput().find("stopping every port now"), std::string::npos);
  const nlohmann::json Parsed = nlohmann::json::parse(Summary);
  EXPECT_EQ(Parsed["interrupted"], true);

  for (unsigned Port : {14u, 15u}) {
    SCOPED_TRACE("COM" + std::to_string(Port));
    // Opened again at once: the port was closed, not left held.
    const TCliRun Again = RunCli({"--com", std::to_string(Port), "status"});
    EXPECT_EQ(Again.Status, 0) << Again.Err;
    const TSimStats Sim = StopSim(Port);
    EXPECT_EQ(Sim.Frames, Sim.Commands);
    // The burn-in's, maybe one it cut short, and the status after it.
    const long Counted = PortOf(Parsed, Port)["commands"].get<long>();
    EXPECT_GE(Sim.Commands, Counted + 1);
    EXPECT_LE(Sim.Commands, Counted + 2);
  }
  EXPECT_TRUE(std::filesystem::is_empty(Home.PortsDirectory())) << "a link was left behind";
}

TEST_F(CliTest, CtrlCEndsALongReplyWaitAtOnceAndPrintsTheSummary) {
  // ACKs the frame and never replies: the driver would wait three times 61 s.
  StartSim(16, {"--silent", "1"});
  const std::unique_ptr<TChildProcess> Process =
      StartCliProgram({"burn-in", "--com", "16", "--json", "--progress-every", "1", "--sequence", "status"});
  TChildProcess& Cli = *Process;
  ASSERT_TRUE(AwaitErrorLine(Cli, "now status: waiting for the reply, attempt 1 of 3, "))
      << "the progress line tells the step and the time left";
  Cli.Signal(SIGINT);
  EXPECT_EQ(Cli.Wait(2s), std::optional<int>(130)) << "the first Ctrl+C waited for the exchange";
  const nlohmann::json Summary = nlohmann::json::parse(LinuxText(Cli.RemainingOutput()));
  EXPECT_EQ(Summary["interrupted"], true);
  EXPECT_EQ(PortOf(Summary, 16)["commands"], 0) << "the command cut short counts for nothing";
}

TEST_F(CliTest, ASecondCtrlCEndsAtOnceAndPrintsTheSummaryOnce) {
  StartSim(18, {"--silent", "1"});
  const std::unique_ptr<TChildProcess> Process =
      StartCliProgram({"burn-in", "--com", "18", "--json", "--progress-every", "1", "--sequence", "status"});
  TChildProcess& Cli = *Process;
  ASSERT_TRUE(AwaitErrorLine(Cli, "now status: waiting for the reply, attempt 1 of 3, "));
  Cli.Signal(SIGINT);
  // The second comes while the first still ends the port: the reply wait
  // looks at the stop after its read of up to 0.4 s.
  ASSERT_TRUE(AwaitErrorLine(Cli, "stopping every port now"));
  std::optional<int> Status = Cli.Wait(0ms);
  const bool Second = !Status;
  if (Second) {
    Cli.Signal(SIGINT);
    Status = Cli.Wait(2s);
  }
  EXPECT_EQ(Status, std::optional<int>(130));
  const std::vector<std::string> Lines = SplitLines(LinuxText(Cli.RemainingOutput()));
  ASSERT_EQ(Lines.size(), 1u) << "one summary, whichever Ctrl+C printed it";
  EXPECT_EQ(nlohmann::json::parse(Lines[0])["interrupted"], true);
  if (Second) {
    EXPECT_NE(Cli.ErrorOutput().find("interrupted again, ending at once"), std::string::npos);
  }
}

// The first frame is ACKed after the host stopped waiting for it: the port
// is back in step by the next command, and counts what the device counts.
TEST_F(CliTest, BurnInAfterALateAckKeepsStepAndCountsAsTheSimulator) {
  StartSim(21, {"--late-ack", "1:600"});
  const TCliRun Run = RunCli({"burn-in", "--com", "21", "--cycles", "5", "--json", "--sequence",
                              "status, dispense-upper 2, dispense-both 1 1"});
  EXPECT_EQ(Run.Status, 3) << Run.Err;
  const nlohmann::json Ours = PortOf(nlohmann::json::parse(Run.Out), 21);
  const TSimStats Sim = StopSim(21);
  EXPECT_EQ(Ours["commands"], 15);
  EXPECT_EQ(Ours["failed"]["no-reply"], 1) << "the late one alone";
  EXPECT_EQ(Ours["succeeded"], 14);
  EXPECT_EQ(Sim.Commands, 15) << "the late status was carried out too";
  EXPECT_EQ(Sim.Replies, 15) << "no reply had to be sent again";
  EXPECT_EQ(Sim.RepliesTaken, 14);
  // The late command was a status: nothing of the notes is missing.
  EXPECT_EQ(Ours["dispensed"].get<long>(), Sim.Dispensed);
  EXPECT_EQ(Ours["rejected"].get<long>(), Sim.Rejected);
  std::ifstream File(HostPath(Ours["journal"].get<std::string>()));
  const std::string Journal{std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
  EXPECT_NE(Journal.find("1 :  6 1 50 2 46 "), std::string::npos) << "the late answer, kept\n" << Journal;
}

TEST_F(CliTest, APortWhoseDeviceNeverRepliesIsCutShortAndTheRunFails) {
  // ACKs every frame and never replies: each command would wait three times 61 s.
  StartSim(19, {"--silent", "1000"});
  StartSim(20);
  const TCliRun Run = RunCli({"burn-in", "--com", "19,20", "--duration", "2s", "--json", "--sequence", "status"});
  EXPECT_EQ(Run.Status, 3) << "a port that passed nothing fails the run\n" << Run.Err;
  const nlohmann::json Summary = nlohmann::json::parse(Run.Out);
  EXPECT_EQ(Summary["interrupted"], false);
  EXPECT_EQ(PortOf(Summary, 19)["commands"], 0);
  EXPECT_EQ(PortOf(Summary, 19)["cut_short"], true);
  EXPECT_GT(PortOf(Summary, 20)["succeeded"], 0);
  EXPECT_EQ(PortOf(Summary, 20)["cut_short"], false);
}

TEST_F(CliTest, BurnInTableNamesAPortThatWouldNotOpenAndTheOthersRun) {
  StartSim(17);
  const TCliRun Run = RunCli({"burn-in", "--com", "17,202", "--cycles", "2", "--sequence", "purge"});
  EXPECT_EQ(Run.Status, 4);
  const std::vector<std::string> Lines = Run.OutLines();
  ASSERT_GE(Lines.size(), 4u) << Run.Out;
  EXPECT_EQ(Lines[0].rfind("Burn-in of 2 ports in ", 0), 0u) << Lines[0];
  EXPECT_EQ(Lines[1], "sequence \"purge\"");
  EXPECT_EQ(Lines[2], "COM17  cycles 2  commands 2  succeeded 2") << Run.Out;
  const auto NotOpened = std::find_if(Lines.begin(), Lines.end(),
                                      [](const std::string& Line) { return Line.starts_with("COM202  not opened: "); });
  EXPECT_NE(NotOpened, Lines.end()) << Run.Out;
  // Without a terminal the progress comes as plain lines, with no redrawing.
  EXPECT_EQ(Run.Err.find('\033'), std::string::npos);
  EXPECT_NE(Run.Err.find("COM17  cycle 2/2  ok 2  failed 0"), std::string::npos) << Run.Err;
}

}  // namespace
