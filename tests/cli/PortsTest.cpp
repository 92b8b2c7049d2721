// kesmar-cli ports and ports --check, and the reason a command gives for a
// port that will not open: a missing device, a busy one, an unmapped number,
// a link to a file that is no serial device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "CliFixture.h"
#include "DeviceLockFile.h"
#include "Dispenser.h"
#include "LockFileKeeper.h"

namespace {

bool Holds(const std::string& Text, const std::string& Piece) { return Text.find(Piece) != std::string::npos; }

class Ports : public CliTest {
 protected:
  // COM22 a virtual dispenser held by this process (its name as /proc keeps
  // it, cut to 15 characters), COM23 a free one, COM21 a
  // link to a device that is gone, COM24 a link to a plain file.
  void SetUp() override {
    StartSim(22);
    FreeDevice = StartSim(23);
    Home.MapPort(21, Home.Root() + "/ttyUSB9");
    std::ofstream(Home.Root() + "/notes.txt") << "not a port\n";
    Home.MapPort(24, Home.Root() + "/notes.txt");
    Holder.FPortNumber = 22;
    ASSERT_TRUE(Holder.OpenPort());
  }

  TDispenser Holder;
  std::string FreeDevice;  // COM23's
  const std::string Pid = "(pid " + std::to_string(::getpid()) + ")";
};

struct TCheckCase {
  const char* Name;
  unsigned Port;
  int Status;
  std::vector<std::string> Pieces;  // each must be in the output
};

class PortsCheck : public Ports, public testing::WithParamInterface<TCheckCase> {};

TEST_P(PortsCheck, SaysPlainlyWhyAPortWillNotOpen) {
  const TCheckCase& Case = GetParam();
  const TCliRun Run = RunCli({"ports", "--check", std::to_string(Case.Port)});
  EXPECT_EQ(Run.Status, Case.Status) << Run.Out << Run.Err;
  std::vector<std::string> Pieces = Case.Pieces;
  if (Case.Port == 22) Pieces.push_back(Pid);
  for (const std::string& Piece : Pieces)
    EXPECT_TRUE(Holds(Run.Out, Piece)) << "'" << Piece << "' not in:\n" << Run.Out;
}

const TCheckCase kChecks[] = {
    {"MissingDevice", 21, 4, {"ttyUSB9", "does not exist"}},
    {"Busy", 22, 4, {"kesmar_cli_test"}},
    {"Free", 23, 0, {"/dev/pts/", "ready for Init"}},
    {"LinkToAFileThatIsNoSerialDevice", 24, 4, {"notes.txt", "not a serial device"}},
    {"UnmappedNumber", 203, 4, {"/dev/ttyS202", "not in the port map", "ln -s"}},
};

INSTANTIATE_TEST_SUITE_P(Cli, PortsCheck, testing::ValuesIn(kChecks),
                         [](const testing::TestParamInfo<TCheckCase>& Info) { return Info.param.Name; });

TEST_F(Ports, TheListShowsEachMappedPortWithWhatStandsInItsWay) {
  const TCliRun Run = RunCli({"ports"});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  const std::vector<std::string> Lines = Run.OutLines();
  auto LineOf = [&Lines](const std::string& Start) {
    for (const std::string& Line : Lines)
      if (Line.starts_with(Start)) return Line;
    return std::string();
  };
  EXPECT_TRUE(Holds(LineOf("COM21 "), " no ")) << Run.Out;
  EXPECT_TRUE(Holds(LineOf("COM22 "), "yes, kesmar_cli_test " + Pid)) << Run.Out;
  EXPECT_TRUE(LineOf("COM23 ").ends_with(" yes     yes       no")) << Run.Out;
  EXPECT_TRUE(Holds(Run.Out, "not a serial device")) << Run.Out;
  EXPECT_TRUE(Holds(Run.Out, "Serial devices no COM number maps:")) << Run.Out;
}

// The subcommand's own --json, and the program's before it.
TEST_F(Ports, TheListAsJsonHoldsWhatTheTableShows) {
  EXPECT_EQ(RunCli({"--json", "ports"}).Out, RunCli({"ports", "--json"}).Out);
  const TCliRun Run = RunCli({"ports", "--json"});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  const nlohmann::json List = nlohmann::json::parse(Run.Out);
  EXPECT_EQ(List.at("map"), Home.PortsDirectory());
  std::map<unsigned, nlohmann::json> ByPort;
  for (const nlohmann::json& Port : List.at("ports")) ByPort[Port.at("port").get<unsigned>()] = Port;
  ASSERT_EQ(ByPort.size(), 4u) << Run.Out;
  EXPECT_EQ(ByPort[21].at("exists"), false);
  EXPECT_TRUE(Holds(ByPort[21].at("reason"), "does not exist")) << Run.Out;
  EXPECT_EQ(ByPort[22].at("busy"), true);
  EXPECT_TRUE(Holds(ByPort[22].at("holder"), Pid)) << Run.Out;
  EXPECT_EQ(ByPort[23].at("device"), FreeDevice);
  EXPECT_EQ(ByPort[23].at("may_open"), true);
  EXPECT_EQ(ByPort[23].at("busy"), false);
  EXPECT_EQ(ByPort[24].at("may_open"), false);
  EXPECT_TRUE(List.at("unmapped").is_array()) << Run.Out;
}

TEST_F(Ports, ACommandOnABusyPortSaysWhoHoldsIt) {
  const TCliRun Run = RunCli({"--com", "22", "status"});
  EXPECT_EQ(Run.Status, 4);
  EXPECT_EQ(Run.Out, "100 : Не удалось открыть COM порт\n");
  EXPECT_TRUE(Holds(Run.Err, "COM22 cannot be opened: ")) << Run.Err;
  EXPECT_TRUE(Holds(Run.Err, Pid)) << Run.Err;
}

// Another terminal program keeps COM23 by a lock file in the lock folder
// alone, with neither a lock nor the exclusive flag on the port.
TEST_F(Ports, AProgramThatKeepsAPortByALockFileIsNamedAndTheCommandLeavesThePortAlone) {
  const std::string LockFile = DeviceLockFilePath(Home.LockFolder(), FreeDevice);
  TLockFileKeeper Keeper(LockFile);
  const std::string Keeping = "sleep (pid " + std::to_string(Keeper.Pid()) + ")";

  const TCliRun List = RunCli({"ports"});
  EXPECT_TRUE(Holds(List.Out, "yes, " + Keeping)) << List.Out;
  const TCliRun Command = RunCli({"--com", "23", "status"});
  EXPECT_EQ(Command.Status, 4) << Command.Out;
  EXPECT_TRUE(Holds(Command.Err, Keeping + ", by its lock file " + LockFile)) << Command.Err;

  // Its program ended without removing it: the stale file is no one's.
  Keeper.Crash();
  const TCliRun After = RunCli({"--com", "23", "status"});
  EXPECT_EQ(After.Status, 0) << After.Out << After.Err;
}

// A link's target is outside text: a line break or an escape sequence in it
// is written as the journal writes it (\n, \x1B), never sent to the terminal.
TEST_F(Ports, ALinkTargetsControlCharactersAreWrittenAsEscapes) {
  Home.MapPort(25, Home.Root() + "/tty\n\x1B[2J\rgone");
  const std::string Escaped = "/tty\\n\\x1B[2J\\rgone";
  const TCliRun Command = RunCli({"--com", "25", "status"});
  const TCliRun Check = RunCli({"ports", "--check", "25"});
  EXPECT_EQ(Command.Status, 4);
  for (const std::string& Said : {Command.Err, Check.Out}) {
    EXPECT_TRUE(Holds(Said, Escaped)) << Said;
    EXPECT_EQ(Said.find_first_of("\x1B\r"), std::string::npos) << Said;
  }
}

}  // namespace
