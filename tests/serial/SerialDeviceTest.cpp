// Holding a serial device: what is refused before anything is changed, and
// the port left as it was found when the driver lets it go.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "Dispenser.h"
#include "PortDiagnosis.h"
#include "PseudoTerminal.h"
#include "SerialDevice.h"
#include "TemporaryConfigHome.h"

namespace {

using namespace std::chrono_literals;

bool SameSettings(const termios& First, const termios& Second) {
  return First.c_iflag == Second.c_iflag && First.c_oflag == Second.c_oflag && First.c_cflag == Second.c_cflag &&
         First.c_lflag == Second.c_lflag && ::cfgetispeed(&First) == ::cfgetispeed(&Second) &&
         ::cfgetospeed(&First) == ::cfgetospeed(&Second) &&
         std::equal(std::begin(First.c_cc), std::end(First.c_cc), std::begin(Second.c_cc));
}

termios SettingsOf(int Descriptor) {
  termios Settings{};
  ::tcgetattr(Descriptor, &Settings);
  return Settings;
}

// A terminal as a login session leaves it: line editing, echo, 38400 baud.
termios CookedAt38400() {
  termios Settings{};
  Settings.c_iflag = ICRNL | IXON | IUTF8;
  Settings.c_oflag = OPOST | ONLCR;
  Settings.c_cflag = CS8 | CREAD | HUPCL;
  Settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  Settings.c_cc[VINTR] = 3;
  Settings.c_cc[VMIN] = 1;
  ::cfsetspeed(&Settings, B38400);
  return Settings;
}

// Port 4 leads to a terminal that a login session left cooked at 38400.
class SerialDeviceOnATerminal : public testing::Test {
 protected:
  void SetUp() override {
    Home.MapPort(4, Pty.SlavePath());
    const termios Found = CookedAt38400();
    ASSERT_EQ(::tcsetattr(Pty.Slave(), TCSANOW, &Found), 0);
    Before = SettingsOf(Pty.Slave());
  }

  TTemporaryConfigHome Home;
  TPseudoTerminal Pty;
  termios Before{};
};

TEST_F(SerialDeviceOnATerminal, DriverCloseLeavesThePortAsItWasFound) {
  TDispenser Driver;
  Driver.FPortNumber = 4;
  ASSERT_TRUE(Driver.OpenPort());
  EXPECT_FALSE(SameSettings(SettingsOf(Pty.Slave()), Before)) << "the open makes the line raw";
  Driver.ClosePort();
  EXPECT_TRUE(SameSettings(SettingsOf(Pty.Slave()), Before));
}

TEST(SerialDevice, RefusesThePseudoTerminalMultiplexer) {
  const TSerialDevice Device = TSerialDevice::Open("/dev/ptmx");
  EXPECT_FALSE(Device.IsOpen());
  EXPECT_EQ(Device.OpenError(), 0);
  EXPECT_NE(Device.Refusal().find("/dev/ptmx is the pseudo-terminal multiplexer"), std::string::npos)
      << Device.Refusal();
}

// A child that makes Pty the controlling terminal of a session of its own,
// as a login does, until it is told to end; under Name, when one is given.
class LoginSession {
 public:
  explicit LoginSession(const TPseudoTerminal& Pty, const char* Name = nullptr) {
    if (::pipe(FReady) != 0 || ::pipe(FStop) != 0) throw std::runtime_error("no pipe");
    FPid = ::fork();
    if (FPid == 0) {
      if (Name) ::prctl(PR_SET_NAME, Name);
      const bool Controlling = ::setsid() >= 0 && ::ioctl(Pty.Slave(), TIOCSCTTY, 0) == 0;
      // Its own terminal, by the name every program has for it.
      const TSerialDevice OwnTerminal = TSerialDevice::Open("/dev/tty");
      std::string Answer = Controlling ? "y" + OwnTerminal.Refusal() : "n";
      (void)!::write(FReady[1], Answer.data(), Answer.size());
      ::close(FReady[1]);
      char Ignored;
      (void)!::read(FStop[0], &Ignored, 1);
      ::_exit(0);
    }
    ::close(FReady[1]);
    char Chunk[512];
    ssize_t Length = 0;
    while ((Length = ::read(FReady[0], Chunk, sizeof Chunk)) > 0) FAnswer.append(Chunk, static_cast<size_t>(Length));
  }
  ~LoginSession() {
    (void)!::write(FStop[1], "x", 1);
    ::waitpid(FPid, nullptr, 0);
    for (int Descriptor : {FReady[0], FStop[0], FStop[1]}) ::close(Descriptor);
  }

  pid_t Pid() const { return FPid; }
  bool Started() const { return FAnswer.starts_with("y"); }
  // What the session was told when it opened /dev/tty as a port.
  std::string OwnTerminalRefusal() const { return FAnswer.substr(1); }

 private:
  pid_t FPid = -1;
  int FReady[2] = {-1, -1};
  int FStop[2] = {-1, -1};
  std::string FAnswer;
};

TEST_F(SerialDeviceOnATerminal, RefusesALoginSessionsTerminalAndChangesNothing) {
  const LoginSession Session(Pty);
  ASSERT_TRUE(Session.Started());

  const std::string Controlling = "is the controlling terminal of ";
  const std::string Label = "(pid " + std::to_string(Session.Pid()) + ")";
  const TSerialDevice Device = TSerialDevice::Open(Pty.SlavePath());
  EXPECT_FALSE(Device.IsOpen());
  EXPECT_NE(Device.Refusal().find(Controlling), std::string::npos) << Device.Refusal();
  EXPECT_NE(Device.Refusal().find(Label), std::string::npos) << Device.Refusal();
  EXPECT_NE(Session.OwnTerminalRefusal().find("/dev/tty " + Controlling), std::string::npos)
      << Session.OwnTerminalRefusal();

  TDispenser Driver;
  Driver.FPortNumber = 4;
  EXPECT_FALSE(Driver.OpenPort());
  EXPECT_FALSE(Driver.GetStatus());
  EXPECT_TRUE(Pty.ReadMaster(1, 100ms).empty()) << "nothing written into the session";
  EXPECT_TRUE(SameSettings(SettingsOf(Pty.Slave()), Before)) << "its settings untouched";
  int Exclusive = 0;
  EXPECT_EQ(::ioctl(Pty.Slave(), TIOCGEXCL, &Exclusive), 0);
  EXPECT_EQ(Exclusive, 0) << "not taken into exclusive use";

  const TPortDiagnosis Diagnosis = DiagnosePort(4);
  EXPECT_EQ(Diagnosis.Problem, TPortProblem::Refused);
  EXPECT_NE(Diagnosis.Reason.find(Controlling), std::string::npos) << Diagnosis.Reason;
}

// /proc gives the name in parentheses before the fields that name the
// terminal; a name may itself look like those fields.
TEST_F(SerialDeviceOnATerminal, FindsTheSessionWhateverItsProgramIsCalled) {
  const LoginSession Session(Pty, "a) R 0 0 0 0 (");
  ASSERT_TRUE(Session.Started());
  const TSerialDevice Device = TSerialDevice::Open(Pty.SlavePath());
  EXPECT_FALSE(Device.IsOpen());
  EXPECT_NE(
      Device.Refusal().find("is the controlling terminal of a) R 0 0 0 0 ( (pid " + std::to_string(Session.Pid())),
      std::string::npos)
      << Device.Refusal();
}

}  // namespace
