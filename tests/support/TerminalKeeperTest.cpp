// The keeper of a pseudo-terminal served to Wine: a new session's leader
// that opens the terminal without O_NOCTTY, as Wine's server opens a COM
// port, does not get it as its controlling terminal while it is kept, and
// the keeper holds no descriptor that would keep the device open.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "PseudoTerminal.h"
#include "TerminalKeeper.h"

namespace {

constexpr int kTaken = 0;
constexpr int kNotTaken = 1;

// Opens Device as Wine's server does, from a new session's leader, and tells
// whether the terminal became its controlling terminal (/dev/tty opens only
// for a process that has one).
int OpenAsWineServerDoes(const std::string& Device) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    if (::setsid() < 0) ::_exit(2);
    if (::open(Device.c_str(), O_RDWR | O_NONBLOCK) < 0) ::_exit(3);
    ::_exit(::open("/dev/tty", O_RDWR | O_NOCTTY) >= 0 ? kTaken : kNotTaken);
  }
  int Status = -1;
  if (Child < 0 || ::waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status)) return -1;
  return WEXITSTATUS(Status);
}

TEST(TerminalKeeper, UnkeptTerminalBecomesTheControllingTerminalOfWhoOpensIt) {
  TPseudoTerminal Pty;
  EXPECT_EQ(OpenAsWineServerDoes(Pty.SlavePath()), kTaken);
}

TEST(TerminalKeeper, KeptTerminalDoesNotAndIsFreeAgainOnceTheKeeperGoes) {
  TPseudoTerminal Pty;
  {
    const TTerminalKeeper Keeper(Pty.SlavePath());
    EXPECT_EQ(OpenAsWineServerDoes(Pty.SlavePath()), kNotTaken);
  }
  EXPECT_EQ(OpenAsWineServerDoes(Pty.SlavePath()), kTaken);
}

TEST(TerminalKeeper, KeeperHoldsNoDescriptorOfTheTerminal) {
  TPseudoTerminal Pty;
  const TTerminalKeeper Keeper(Pty.SlavePath());
  // With every slave descriptor closed the master hangs up: the device is gone.
  Pty.CloseSlave();
  pollfd Master{Pty.Master(), POLLIN, 0};
  ASSERT_EQ(::poll(&Master, 1, 5000), 1);
  EXPECT_NE(Master.revents & POLLHUP, 0);
}

// The failure names the device and why, so a broken test machine explains itself.
TEST(TerminalKeeper, SomethingThatIsNoTerminalCannotBeKeptAndTheFailureSaysWhy) {
  const struct {
    const char* Device;
    const char* Reason;
  } kCases[] = {
      {"/dev/null", "it cannot be made the controlling terminal"},
      {"/no/such/device", "it does not open: No such file or directory"},
  };
  for (const auto& Case : kCases) {
    SCOPED_TRACE(Case.Device);
    try {
      const TTerminalKeeper Keeper(Case.Device);
      ADD_FAILURE() << "kept";
    } catch (const std::runtime_error& Error) {
      const std::string Message = Error.what();
      EXPECT_NE(Message.find(Case.Device), std::string::npos) << Message;
      EXPECT_NE(Message.find(Case.Reason), std::string::npos) << Message;
    }
  }
}

}  // namespace
