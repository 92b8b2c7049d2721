// Other programs that have a port's device open, by whatever path they were
// given: the port is busy and they are named, while the far end of a
// pseudo-terminal (an emulator that keeps its slave open too) is no
// neighbour. Terminal programs are run on a terminal of their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "ComPortMap.h"
#include "Dispenser.h"
#include "LockFileKeeper.h"
#include "PortDiagnosis.h"
#include "PseudoTerminal.h"
#include "TemporaryConfigHome.h"

namespace {

constexpr unsigned kPort = 7;
// Never later than a test may take: a program that never opens the port is a fault the test sees.
constexpr int kOpenTimeoutMs = 10000;

std::string Label(const std::string& Name, pid_t Pid) { return Name + " (pid " + std::to_string(Pid) + ")"; }

// A program run on a pseudo-terminal of its own as its terminal (TERM=vt100,
// for a full-screen program), returned once it has opened Device: inotify
// tells of the open. Ended as a user closing its terminal window would end
// it: the terminal hangs up (so that no write of the program can block on a
// terminal that no one reads, as a full-screen program's would under load)
// and SIGTERM follows.
class TProgramOnDevice {
 public:
  TProgramOnDevice(const std::string& Device, std::vector<std::string> Arguments) {
    const int Watch = ::inotify_init1(IN_CLOEXEC);
    if (Watch < 0 || ::inotify_add_watch(Watch, Device.c_str(), IN_OPEN) < 0)
      throw std::runtime_error("cannot watch " + Device);
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments) Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    std::string Term = "TERM=vt100";
    std::vector<char*> Environment;
    for (char** Variable = environ; *Variable != nullptr; ++Variable)
      if (!std::string_view(*Variable).starts_with("TERM=")) Environment.push_back(*Variable);
    Environment.push_back(Term.data());
    Environment.push_back(nullptr);
    const int Terminal = ::open(FTerminal.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    FPid = ::fork();
    if (FPid == 0) {
      ::setsid();
      ::ioctl(Terminal, TIOCSCTTY, 0);
      for (int Standard = 0; Standard < 3; ++Standard) ::dup2(Terminal, Standard);
      ::execve(Argv[0], Argv.data(), Environment.data());
      ::_exit(127);
    }
    ::close(Terminal);
    pollfd Opened{Watch, POLLIN, 0};
    const bool Seen = ::poll(&Opened, 1, kOpenTimeoutMs) == 1;
    ::close(Watch);
    if (!Seen) throw std::runtime_error(Arguments[0] + " did not open " + Device);
  }
  ~TProgramOnDevice() {
    FTerminal.CloseMaster();
    ::kill(FPid, SIGTERM);
    // A program that will not end is killed: the test goes on either way.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenTimeoutMs);
    bool Ended = false;
    while (!(Ended = ::waitpid(FPid, nullptr, WNOHANG) == FPid) && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Ended) return;
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
  }
  TProgramOnDevice(const TProgramOnDevice&) = delete;
  TProgramOnDevice& operator=(const TProgramOnDevice&) = delete;

  pid_t Pid() const { return FPid; }

 private:
  TPseudoTerminal FTerminal;  // its terminal: the test keeps the master
  pid_t FPid = -1;
};

// Port kPort is mapped, as the port-map guide's socat recipe does it, to a
// link of the user's own that leads to a pseudo-terminal whose far end the
// test holds.
class PortBehindALink : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_symlink(Pty.SlavePath(), Link);
    std::filesystem::create_symlink(Link, ComPortMapEntry(Home.PortsDirectory(), kPort));
    Driver.FPortNumber = kPort;
  }

  TTemporaryConfigHome Home;
  TPseudoTerminal Pty;
  // Named for this test alone: a terminal program names its lock file after it.
  const std::string Link = Home.Root() + "/ttyKesmarTest" + std::to_string(::getpid());
  TDispenser Driver;
};

struct TNeighbourCase {
  const char* Name;
  std::vector<std::string> Program;  // "LINK" stands for the link to the port
  const char* Comm;                  // the name it goes by
};

void PrintTo(const TNeighbourCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TNeighbourCase kNeighbourCases[] = {
    // With its lock file, named after the link it was given.
    {"MinicomByLink", {"/usr/bin/minicom", "-D", "LINK"}, "minicom"},
    {"MinicomWithoutLockFile", {"/usr/bin/minicom", "-o", "-D", "LINK"}, "minicom"},
    {"ProcessHoldingOnlyTheSlave", {"/bin/sh", "-c", "exec sleep 600 3<>\"$0\"", "LINK"}, "sleep"},
};

class Neighbour : public PortBehindALink, public testing::WithParamInterface<TNeighbourCase> {};

TEST_P(Neighbour, MakesThePortBusyAndIsNamed) {
  std::vector<std::string> Program = GetParam().Program;
  if (!std::filesystem::exists(Program[0])) GTEST_SKIP() << Program[0] << " is not installed (scripts/install-deps.sh)";
  for (std::string& Argument : Program)
    if (Argument == "LINK") Argument = Link;
  const TProgramOnDevice Other(Pty.SlavePath(), Program);

  EXPECT_FALSE(Driver.OpenPort()) << "the port was opened beside " << GetParam().Comm;
  const TPortDiagnosis Diagnosis = DiagnosePort(kPort);
  EXPECT_EQ(Diagnosis.Problem, TPortProblem::Busy) << Diagnosis.Reason;
  EXPECT_EQ(Diagnosis.Holder, Label(GetParam().Comm, Other.Pid())) << Diagnosis.Reason;
}

INSTANTIATE_TEST_SUITE_P(Programs, Neighbour, testing::ValuesIn(kNeighbourCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PortBehindALink, ALockFileNamedAfterTheLinkKeepsThePort) {
  const std::string LockFile = Home.LockFolder() + "/LCK.." + std::filesystem::path(Link).filename().string();
  const TLockFileKeeper Keeper(LockFile);

  EXPECT_FALSE(Driver.OpenPort());
  const TPortDiagnosis Diagnosis = DiagnosePort(kPort);
  EXPECT_EQ(Diagnosis.Problem, TPortProblem::Busy);
  EXPECT_EQ(Diagnosis.Reason, Pty.SlavePath() + " is in use by " + Label("sleep", Keeper.Pid()) +
                                  ", by its lock file " + LockFile + "; close the port there first");
}

// The user's own emulator: a process that holds a pseudo-terminal's master
// and keeps its slave open as well is the device, and the port is reached.
TEST(FarEnd, AnEmulatorHoldingMasterAndSlaveLeavesThePortFree) {
  TTemporaryConfigHome Home;
  TChildProcess Emulator("/usr/bin/python3", {"-c",
                                              "import os, signal\n"
                                              "master, slave = os.openpty()\n"
                                              "print(os.ttyname(slave), flush=True)\n"
                                              "signal.pause()\n"});
  const std::optional<std::string> Slave = Emulator.ReadLine(std::chrono::milliseconds(kOpenTimeoutMs));
  ASSERT_TRUE(Slave) << "the emulator did not start";
  std::filesystem::create_symlink(*Slave, ComPortMapEntry(Home.PortsDirectory(), kPort));

  const TPortDiagnosis Diagnosis = DiagnosePort(kPort);
  EXPECT_EQ(Diagnosis.Problem, TPortProblem::None) << Diagnosis.Reason;
  TDispenser Driver;
  Driver.FPortNumber = kPort;
  EXPECT_TRUE(Driver.OpenPort());
}

}  // namespace
