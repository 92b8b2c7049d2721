// kesmar-sim's port after kesmar-cli.exe has used it under Wine. Wine's
// server opens a COM port's device as a session leader without a terminal,
// without O_NOCTTY: a terminal nobody kept would become the server's own,
// Linux programs would then take the port for the server's login terminal,
// and the simulator's stop would hang the server up, which makes it write
// its whole object table out. The simulator keeps its terminal itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CliFixture.h"
#include "ProcessTable.h"

namespace {

TEST_F(CliTest, SimulatorsPortIsNoTerminalOfWinesServerOnceTheProgramUsedIt) {
  constexpr unsigned kPort = 43;
  const std::string Device = StartSim(kPort);
  ASSERT_FALSE(Device.empty());
  const TCliRun Run = RunCli({"--com", std::to_string(kPort), "status"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;

  struct stat Status {};
  ASSERT_EQ(::stat(Device.c_str(), &Status), 0) << Device;
  const std::optional<pid_t> Session = ProcessControlledBy(Status.st_rdev);
  EXPECT_FALSE(Session) << Device << " is the controlling terminal of " << ProcessLabel(Session.value_or(0))
                        << ", which its hang-up would reach";
  StopSim(kPort);
}

}  // namespace
