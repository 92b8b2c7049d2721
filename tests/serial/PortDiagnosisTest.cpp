// Why a port cannot be opened, over real pseudo-terminals, map entries,
// files and folders, and as an ordinary user where root would not show it.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ComPortMap.h"
#include "OrdinaryUser.h"
#include "PortDiagnosis.h"
#include "PseudoTerminal.h"
#include "SerialDevice.h"
#include "TemporaryConfigHome.h"

namespace {

constexpr unsigned kPort = 5;

// What the map entry of kPort leads to.
enum class TTarget {
  FreePseudoTerminal,
  UsersOwnPseudoTerminal,
  Missing,
  RegularFile,
  Folder,
  NotATerminal,
  Multiplexer,
};

struct TDiagnosisCase {
  const char* Name;
  TTarget Target;
  TPortProblem Problem;
  const char* ReasonHas;  // a phrase the reason must hold; empty: no reason
};

// Printed by its name: the row's padding bytes hold nothing to show.
void PrintTo(const TDiagnosisCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TDiagnosisCase kDiagnosisCases[] = {
    {"FreePseudoTerminal", TTarget::FreePseudoTerminal, TPortProblem::None, ""},
    {"UsersOwnPseudoTerminal", TTarget::UsersOwnPseudoTerminal, TPortProblem::None, ""},
    {"DanglingLinkNamesItsTarget", TTarget::Missing, TPortProblem::NoSuchDevice,
     "/unplugged-adapter, which does not exist"},
    {"RegularFile", TTarget::RegularFile, TPortProblem::NotASerialDevice, "a regular file, not a serial device"},
    {"Folder", TTarget::Folder, TPortProblem::NotASerialDevice, "a folder, not a serial device"},
    {"CharacterDeviceThatIsNoTerminal", TTarget::NotATerminal, TPortProblem::NotASerialDevice,
     "/dev/null, which is not a terminal, not a serial device"},
    {"PseudoTerminalMultiplexer", TTarget::Multiplexer, TPortProblem::Refused,
     "/dev/ptmx is the pseudo-terminal multiplexer"},
};

class PortDiagnosisTarget : public testing::TestWithParam<TDiagnosisCase> {
 protected:
  std::string Arrange(TTarget Target) {
    switch (Target) {
      case TTarget::FreePseudoTerminal: return Pty.SlavePath();
      case TTarget::UsersOwnPseudoTerminal: return Pty.SlavePath();
      case TTarget::Missing: return Home.Root() + "/unplugged-adapter";
      case TTarget::RegularFile:
        std::ofstream(Home.Root() + "/notes.txt") << "not a port\n";
        return Home.Root() + "/notes.txt";
      case TTarget::Folder: return Home.Root();
      case TTarget::NotATerminal: return "/dev/null";
      case TTarget::Multiplexer: return "/dev/ptmx";
    }
    return {};
  }

  TTemporaryConfigHome Home;
  TPseudoTerminal Pty;
};

TEST_P(PortDiagnosisTarget, SaysWhatTheEntryLeadsTo) {
  const TDiagnosisCase& Case = GetParam();
  const std::string Target = Arrange(Case.Target);
  std::string Entry = ComPortMapEntry(Home.PortsDirectory(), kPort);
  // Linked by hand, as for a socat pair: no lock file beside it.
  if (Case.Target == TTarget::UsersOwnPseudoTerminal)
    std::filesystem::create_symlink(Target, Entry);
  else
    Home.MapPort(kPort, Target);

  const TPortDiagnosis Diagnosis = DiagnosePort(kPort);
  EXPECT_EQ(Diagnosis.PortNumber, kPort);
  EXPECT_EQ(Diagnosis.Path, Entry);
  EXPECT_TRUE(Diagnosis.FromMap);
  EXPECT_EQ(Diagnosis.Problem, Case.Problem) << Diagnosis.Reason;
  if (Case.Target == TTarget::Missing)
    EXPECT_EQ(Diagnosis.Device, "") << "a missing device is not looked for";
  else
    EXPECT_EQ(Diagnosis.Device, std::filesystem::canonical(Target).string());
  if (*Case.ReasonHas == '\0')
    EXPECT_EQ(Diagnosis.Reason, "");
  else
    EXPECT_NE(Diagnosis.Reason.find(Case.ReasonHas), std::string::npos) << Diagnosis.Reason;
}

INSTANTIATE_TEST_SUITE_P(MapEntries, PortDiagnosisTarget, testing::ValuesIn(kDiagnosisCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PortDiagnosis, UnmappedPortNamesTheFallbackDeviceAndHowToMapOne) {
  TTemporaryConfigHome Home;
  // No machine has 200 classic serial ports.
  const TPortDiagnosis Diagnosis = DiagnosePort(200);
  EXPECT_EQ(Diagnosis.Path, "/dev/ttyS199");
  EXPECT_FALSE(Diagnosis.FromMap);
  EXPECT_EQ(Diagnosis.Problem, TPortProblem::NoSuchDevice);
  EXPECT_EQ(Diagnosis.Error, ENOENT);
  EXPECT_NE(Diagnosis.Reason.find("/dev/ttyS199 does not exist"), std::string::npos) << Diagnosis.Reason;
  EXPECT_NE(Diagnosis.Reason.find("ln -s /dev/ttyUSB0 " + Home.Root() + "/tovrin-kesmar/ports/com200"),
            std::string::npos)
      << Diagnosis.Reason;
}

TEST(PortDiagnosis, DescribingOpensNothing) {
  TTemporaryConfigHome Home;
  TPseudoTerminal Pty;
  Home.MapPort(kPort, Pty.SlavePath());
  const TSerialDevice Held = TSerialDevice::Open(Pty.SlavePath());
  ASSERT_TRUE(Held.IsOpen());
  // A held port is busy to an open, but describing it needs no open.
  const TPortDiagnosis Description = DescribePort(kPort);
  EXPECT_EQ(Description.Problem, TPortProblem::None) << Description.Reason;
  EXPECT_EQ(Description.Device, Pty.SlavePath());
}

TEST(PortDiagnosis, BusyPortNamesTheProcessThatHoldsIt) {
  TTemporaryConfigHome Home;
  TPseudoTerminal Pty;
  Home.MapPort(kPort, Pty.SlavePath());
  int Ready[2];
  int Stop[2];
  ASSERT_EQ(::pipe(Ready), 0);
  ASSERT_EQ(::pipe(Stop), 0);
  const pid_t Holder = ::fork();
  if (Holder == 0) {
    {
      const TSerialDevice Held = TSerialDevice::Open(Pty.SlavePath());
      const char Answer = Held.IsOpen() ? 'y' : 'n';
      (void)!::write(Ready[1], &Answer, 1);
      char Ignored;
      (void)!::read(Stop[0], &Ignored, 1);
    }  // released as the driver's close does, before the holder ends
    ::_exit(0);
  }
  char Answer = 0;
  ASSERT_EQ(::read(Ready[0], &Answer, 1), 1);
  ASSERT_EQ(Answer, 'y');

  const TPortDiagnosis Diagnosis = DiagnosePort(kPort);
  EXPECT_EQ(Diagnosis.Problem, TPortProblem::Busy);
  EXPECT_TRUE(Diagnosis.Error == EWOULDBLOCK || Diagnosis.Error == EBUSY) << Diagnosis.Error;
  EXPECT_TRUE(Diagnosis.Holder.ends_with("(pid " + std::to_string(Holder) + ")")) << Diagnosis.Holder;
  EXPECT_NE(Diagnosis.Reason.find("in use by " + Diagnosis.Holder), std::string::npos) << Diagnosis.Reason;

  (void)!::write(Stop[1], "x", 1);
  ::waitpid(Holder, nullptr, 0);
  for (int Descriptor : {Ready[0], Ready[1], Stop[0], Stop[1]}) ::close(Descriptor);
  EXPECT_EQ(DiagnosePort(kPort).Problem, TPortProblem::None) << "free again once its holder is gone";
}

// Another serial program takes a port with the exclusive flag alone, and no
// lock; root would open it regardless, so an ordinary user looks.
TEST(PortDiagnosis, ExclusiveHolderWithoutALockIsFoundThroughItsDescriptors) {
  const std::string Answer = RunAsOrdinaryUser([] {
    TTemporaryConfigHome Home;
    TPseudoTerminal Pty;
    Home.MapPort(kPort, Pty.SlavePath());
    int Ready[2];
    if (::pipe(Ready) != 0) return std::string("no pipe");
    const pid_t Holder = ::fork();
    if (Holder == 0) {
      // Only its own descriptor of the port: the master end is the device's.
      ::close(Pty.Master());
      const int Port = ::open(Pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      const char Answer = Port >= 0 && ::ioctl(Port, TIOCEXCL) == 0 ? 'y' : 'n';
      (void)!::write(Ready[1], &Answer, 1);
      ::pause();
      ::_exit(0);
    }
    char Taken = 0;
    (void)!::read(Ready[0], &Taken, 1);
    const TPortDiagnosis Diagnosis = DiagnosePort(kPort);
    ::kill(Holder, SIGKILL);
    ::waitpid(Holder, nullptr, 0);
    const bool Found = Diagnosis.Problem == TPortProblem::Busy && Diagnosis.Error == EBUSY &&
                       Diagnosis.Holder.ends_with("(pid " + std::to_string(Holder) + ")");
    return std::string(Taken == 'y' && Found ? "found" : "not found") + ": " + Diagnosis.Reason;
  });
  EXPECT_TRUE(Answer.starts_with("found: ")) << Answer;
}

// The problem and reason an ordinary user is told for Pty, mapped in a map
// of its own: "<problem number> <reason>".
std::string DiagnosisAsOrdinaryUser(const TPseudoTerminal& Pty) {
  return RunAsOrdinaryUser([&] {
    TTemporaryConfigHome Home;
    Home.MapPort(kPort, Pty.SlavePath());
    const TPortDiagnosis Diagnosis = DiagnosePort(kPort);
    return std::to_string(static_cast<int>(Diagnosis.Problem)) + " " + Diagnosis.Reason;
  });
}

TEST(PortDiagnosis, DeviceClosedToThisUserIsPermissionDenied) {
  TPseudoTerminal Pty;
  // Closed even to its owner; as root, the child (nobody) is not its owner.
  ASSERT_EQ(::chmod(Pty.SlavePath().c_str(), 0), 0);
  const std::string Answer = DiagnosisAsOrdinaryUser(Pty);
  const std::string Denied = std::to_string(static_cast<int>(TPortProblem::PermissionDenied)) + " ";
  EXPECT_TRUE(Answer.starts_with(Denied + "this user may not open " + Pty.SlavePath())) << Answer;
}

TEST(PortDiagnosis, DeviceOfAGroupNamesTheCommandThatJoinsIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a device to the dialout group";
  const group* Dialout = ::getgrnam("dialout");
  ASSERT_NE(Dialout, nullptr);
  TPseudoTerminal Pty;
  ASSERT_EQ(::chown(Pty.SlavePath().c_str(), 0, Dialout->gr_gid), 0);
  ASSERT_EQ(::chmod(Pty.SlavePath().c_str(), 0660), 0);
  const std::string Answer = DiagnosisAsOrdinaryUser(Pty);
  EXPECT_NE(Answer.find("join its group dialout with: sudo usermod -aG dialout \"$USER\", then log in again"),
            std::string::npos)
      << Answer;
}

// A program of another user keeps its descriptors from this user, so it can
// only be told by its command line: one that names the port is said as the
// port's possible holder, one that names another port is not.
struct THiddenHolderCase {
  const char* Name;
  bool NamesThePort;
};

class HiddenHolderTest : public testing::TestWithParam<THiddenHolderCase> {};

TEST_P(HiddenHolderTest, AnotherUsersProgramIsSaidWhenItNamesThePort) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run a program of another user beside this one";
  TPseudoTerminal Pty;
  TPseudoTerminal Other;
  ASSERT_EQ(::chmod(Pty.SlavePath().c_str(), 0666), 0);
  // The holder has the port open either way; only what it names differs.
  const std::string Named = GetParam().NamesThePort ? Pty.SlavePath() : Other.SlavePath();
  const pid_t Holder = ::fork();
  if (Holder == 0) {
    ::setpgid(0, 0);  // its sleep goes with it
    const int Port = ::open(Pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (Port < 0 || ::dup2(Port, 3) != 3) ::_exit(127);
    // The shell stays (it does not exec its loop), with the name among its
    // arguments as a serial program's command line has it.
    ::execl("/bin/sh", "sh", "-c", "while :; do sleep 600; done", Named.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(Holder, 0);
  // Ready once its exec has made it "sh" with the port still open.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto Ready = [&] {
    std::ifstream Name("/proc/" + std::to_string(Holder) + "/comm");
    std::string Comm;
    std::getline(Name, Comm);
    std::error_code Error;
    return Comm == "sh" &&
           std::filesystem::read_symlink("/proc/" + std::to_string(Holder) + "/fd/3", Error) == Pty.SlavePath();
  };
  while (!Ready() && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string Answer = RunAsOrdinaryUser([&] {
    TTemporaryConfigHome Home;
    Home.MapPort(kPort, Pty.SlavePath());
    const TPortDiagnosis Diagnosis = DiagnosePort(kPort);
    return Diagnosis.MayBeHeldBy + "|" + Diagnosis.Reason;
  });
  ::kill(-Holder, SIGKILL);
  ::kill(Holder, SIGKILL);
  ::waitpid(Holder, nullptr, 0);
  const std::string Label = "sh (pid " + std::to_string(Holder) + ")";
  if (GetParam().NamesThePort)
    EXPECT_TRUE(Answer.starts_with(Label + "|" + Pty.SlavePath() + " may be in use by " + Label +
                                   ", a program of another user that names it"))
        << Answer;
  else
    EXPECT_EQ(Answer, "|") << "a program that names another port is no neighbour of this one";
}

INSTANTIATE_TEST_SUITE_P(Holders, HiddenHolderTest,
                         testing::Values(THiddenHolderCase{"NamesThePort", true},
                                         THiddenHolderCase{"NamesAnotherPort", false}),
                         [](const testing::TestParamInfo<THiddenHolderCase>& Info) { return Info.param.Name; });

}  // namespace
