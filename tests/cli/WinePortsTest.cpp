// kesmar-cli.exe ports under Wine: the COM ports a port driver registers,
// and why one will not open.
#include <gtest/gtest.h>

#include "CliFixture.h"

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
