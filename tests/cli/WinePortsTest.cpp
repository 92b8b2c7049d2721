// kesmar-cli.exe ports under Wine: the COM ports a port driver registers,
// and why one will not open.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "CliFixture.h"
#include "TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;

// The Windows name of a file of this machine: Wine's drive Z: is its root.
std::string WindowsPath(std::string Path) {
  for (char& Character : Path)
    if (Character == '/') Character = '\\';
  return "Z:" + Path;
}

TEST_F(CliTest, PortsListsTheComPortsADriverRegisteredAndTellsWhichOpen) {
  StartSim(12);
  // A driver names its ports in the registry's serial device map. Wine keeps
  // that map only while its server runs, so one session registers and lists.
  TChildProcess Session(KESMAR_WINE_RUN,
                        {"cmd", "/c",
                         "reg add HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM /v \\Device\\Serial11 /d COM12 /f >nul && " +
                             WindowsPath(std::getenv("KESMAR_CLI_EXE")) + " ports"});
  const std::vector<std::string> Lines = SplitLines(LinuxText(Session.RemainingOutput()));
  ASSERT_EQ(Session.Wait(30s), std::optional<int>(0)) << Session.ErrorOutput();
  ASSERT_GE(Lines.size(), 3u);
  EXPECT_EQ(Lines[0], "COM ports of this machine:");
  EXPECT_EQ(Lines[1].rfind("port    device", 0), 0u) << Lines[1];
  const auto Port12 =
      std::find_if(Lines.begin(), Lines.end(), [](const std::string& Line) { return Line.starts_with("COM12 "); });
  ASSERT_NE(Port12, Lines.end()) << LinuxText(Session.RemainingOutput());
  EXPECT_NE(Port12->find("\\Device\\Serial11"), std::string::npos) << *Port12;
  EXPECT_NE(Port12->find(" yes     yes       no"), std::string::npos) << "exists, may open, not busy: " << *Port12;
}

// The system's device list names a port's device when a driver installed
// one in the ports class; Wine's has none unless its registry is given one.
struct TFriendlyNameCase {
  const char* Name;
  const char* FriendlyName;  // of a device installed in the ports class; none installed when null
};

const TFriendlyNameCase kFriendlyNameCases[] = {
    {"Installed", "Test Serial Port (COM12)"},
    {"NoneGiven", nullptr},
};

class PortsFriendlyName : public CliTest, public testing::WithParamInterface<TFriendlyNameCase> {};

TEST_P(PortsFriendlyName, StandsUnderThePortWhereTheSystemGivesOne) {
  StartSim(12);
  const TTemporaryFolder Folder;
  const std::string Device = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Enum\\ROOT\\PORTS\\9912";
  std::ofstream(Folder.Path() / "port.reg")
      << "Windows Registry Editor Version 5.00\r\n\r\n[" << Device << "]\r\n"
      << "\"ClassGUID\"=\"{4d36e978-e325-11ce-bfc1-08002be10318}\"\r\n"
      << "\"FriendlyName\"=\"" << (GetParam().FriendlyName ? GetParam().FriendlyName : "") << "\"\r\n\r\n[" << Device
      << "\\Device Parameters]\r\n"
      << "\"PortName\"=\"COM12\"\r\n";
  const std::string Program = WindowsPath(std::getenv("KESMAR_CLI_EXE"));
  std::string Commands = "reg add HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM /v \\Device\\Serial11 /d COM12 /f >nul && ";
  if (GetParam().FriendlyName)
    Commands += "reg import " + WindowsPath((Folder.Path() / "port.reg").string()) + " >nul 2>&1 && ";
  Commands += Program + " ports && " + Program + " ports --json";
  TChildProcess Session(KESMAR_WINE_RUN, {"cmd", "/c", Commands});
  const std::vector<std::string> Lines = SplitLines(LinuxText(Session.RemainingOutput()));
  const std::optional<int> Status = Session.Wait(30s);
  // The prefix outlives the test: the device goes again.
  if (GetParam().FriendlyName) {
    TChildProcess Removal(KESMAR_WINE_RUN, {"reg", "delete", Device, "/f"});
    EXPECT_EQ(Removal.Wait(30s), std::optional<int>(0)) << Removal.ErrorOutput();
  }
  ASSERT_EQ(Status, std::optional<int>(0)) << Session.ErrorOutput();

  const auto Port12 =
      std::find_if(Lines.begin(), Lines.end(), [](const std::string& Line) { return Line.starts_with("COM12 "); });
  ASSERT_NE(Port12, Lines.end());
  const std::string LineAfter = Port12 + 1 == Lines.end() ? "" : *(Port12 + 1);
  if (GetParam().FriendlyName)
    EXPECT_EQ(LineAfter, std::string("        ") + GetParam().FriendlyName);
  else
    EXPECT_FALSE(LineAfter.starts_with("        ")) << "a name the system did not give: " << LineAfter;

  ASSERT_TRUE(Lines.back().starts_with("{")) << Lines.back();
  const nlohmann::json Json = nlohmann::json::parse(Lines.back());
  const auto& Ports = Json.at("ports");
  const auto Entry = std::find_if(Ports.begin(), Ports.end(), [](const auto& Port) { return Port.at("port") == 12; });
  ASSERT_NE(Entry, Ports.end()) << Json;
  EXPECT_EQ(Entry->at("friendly_name"),
            GetParam().FriendlyName ? nlohmann::json(GetParam().FriendlyName) : nlohmann::json())
      << *Entry;
}

INSTANTIATE_TEST_SUITE_P(Cli, PortsFriendlyName, testing::ValuesIn(kFriendlyNameCases),
                         [](const testing::TestParamInfo<TFriendlyNameCase>& Info) { return Info.param.Name; });

TEST_F(CliTest, PortsCheckOpensThePortOrSaysWhyNot) {
  StartSim(12);
  const TCliRun Open = RunCli({"ports", "--check", "12"});
  EXPECT_EQ(Open.Status, 0) << Open.Out << Open.Err;
  EXPECT_EQ(Open.OutLines(),
            (std::vector<std::string>{"COM12: \\\\.\\COM12", "It opens as the driver opens it: ready for Init."}));

  const TCliRun Help = RunCli({"ports", "--help"});
  EXPECT_EQ(Help.OutLines().front(), "List the COM ports of this machine, or say why one will not open.")
      << "Windows has no COM port map";

  const TCliRun Missing = RunCli({"ports", "--check", "200"});
  EXPECT_EQ(Missing.Status, 4);
  EXPECT_EQ(Missing.OutLines().back(),
            "COM200 does not exist on this machine; plug the adapter in and look up its number in Device Manager");
}

}  // namespace
