// The keeper of a pseudo-terminal served to Wine: a new session's leader
// that opens the terminal without O_NOCTTY, as Wine's server opens a COM
// port, does not get it as its controlling terminal while it is kept, and
// the keeper holds no descriptor that would keep the device open.
#include <poll.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "PseudoTerminal.h"
#include "SerialDevice.h"
#include "SessionLeaderOpen.h"
#include "TerminalKeeper.h"

namespace {

TEST(TerminalKeeper, UnkeptTerminalBecomesTheControllingTerminalOfWhoOpensIt) {
  TPseudoTerminal Pty;
  EXPECT_EQ(TakenByASessionLeadersOpen(Pty.SlavePath()), std::optional<bool>(true));
}

TEST(TerminalKeeper, KeptTerminalDoesNotAndIsFreeAgainOnceTheKeeperGoes) {
  TPseudoTerminal Pty;
  {
    const TTerminalKeeper Keeper(Pty.SlavePath());
    EXPECT_EQ(TakenByASessionLeadersOpen(Pty.SlavePath()), std::optional<bool>(false));
  }
  EXPECT_EQ(TakenByASessionLeadersOpen(Pty.SlavePath()), std::optional<bool>(true));
}

// The keeper's session is no login: the terminal opens as a port.
TEST(TerminalKeeper, KeptTerminalIsNoLoginTerminalToThePortsUsers) {
  TPseudoTerminal Pty;
  const TTerminalKeeper Keeper(Pty.SlavePath());
  const TSerialDevice Device = TSerialDevice::Open(Pty.SlavePath());
  EXPECT_TRUE(Device.IsOpen()) << Device.Refusal();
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
