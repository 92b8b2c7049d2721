// kesmar-cli.exe under Wine when the device goes away during a command: the
// simulator is killed after its ACK, before or after part of its reply, and
// the program ends saying the device is gone, not after the reply's waits.
// Under Wine a hung-up port reads as nothing at once, with no error.
#include <gtest/gtest.h>
#include <signal.h>

#include "CliFixture.h"

namespace {

using namespace std::chrono_literals;

// Reads Next until a line holds Piece; false when none does in time.
template <typename TNext>
bool AwaitLine(TNext Next, const std::string& Piece) {
  const auto Deadline = std::chrono::steady_clock::now() + 20s;
  for (auto Now = std::chrono::steady_clock::now(); Now < Deadline; Now = std::chrono::steady_clock::now()) {
    const std::optional<std::string> Line = Next(std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Now));
    if (!Line) return false;
    if (Line->find(Piece) != std::string::npos) return true;
  }
  return false;
}

struct TVanishCase {
  const char* Name;
  std::vector<std::string> SimArguments;
  const char* SimSaid;  // the simulator's trace line it is killed after
};

// The trace shows the ACK (6) and the status reply's first piece (from its
// SOH, 1), which the second row holds back from the rest for a minute.
const TVanishCase kVanishCases[] = {
    {"AfterTheAck", {"--trace", "--silent", "1"}, "dev -> host  6"},
    {"DuringTheReply", {"--trace", "--split", "1:4:60000"}, "dev -> host  1 "},
};

class WineDeviceGone : public CliTest, public testing::WithParamInterface<TVanishCase> {};

TEST_P(WineDeviceGone, EndsTheCommandSayingSo) {
  constexpr unsigned kPort = 41;
  StartSim(kPort, GetParam().SimArguments);
  TSimProcess& Sim = *Sims.at(kPort);
  const std::unique_ptr<TChildProcess> Cli = StartCliProgram({"--com", std::to_string(kPort), "status"});
  ASSERT_TRUE(AwaitLine([&Sim](std::chrono::milliseconds Left) { return Sim.ReadLine(Left); }, GetParam().SimSaid));
  Sim.Signal(SIGKILL);
  ASSERT_TRUE(Sim.Wait(5s).has_value());
  // A reply attempt waits 61 s for a device that is merely silent.
  EXPECT_EQ(Cli->Wait(30s), std::optional<int>(3)) << "the program waited for a device that is gone";
  const std::string Err = Cli->ErrorOutput();
  EXPECT_NE(Err.find("COM41 is gone"), std::string::npos) << Err;
}

INSTANTIATE_TEST_SUITE_P(Cli, WineDeviceGone, testing::ValuesIn(kVanishCases),
                         [](const testing::TestParamInfo<TVanishCase>& Info) { return Info.param.Name; });

}  // namespace
