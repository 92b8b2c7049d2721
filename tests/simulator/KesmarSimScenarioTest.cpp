// kesmar-sim --scenario as a program: a scenario with a mistake ends it with
// the usage status before anything is published; a good one is the device
// the host then meets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ComPortMap.h"
#include "DescriptorBytes.h"
#include "ErrorCauses.h"
#include "SimProcess.h"
#include "TemporaryConfigHome.h"
#include "WireHelpers.h"

namespace {

using namespace std::chrono_literals;

// Runs kesmar-sim as a child process and judges it from outside: by its exit status, its two
// output streams, the port map entry and the bytes on the device it names. Two tests give it a
// scenario it cannot use and wait for it to end. The third reads the ready line, opens the device
// named there and exchanges one status request by hand, without the driver.
constexpr unsigned kPort = 53;

class KesmarSimScenario : public testing::Test {
 protected:
  std::string Scenario(const std::string& Text) {
    const std::string File = Home.Root() + "/scenario.toml";
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before its path goes to the program.
    std::ofstream(File) << Text;
    return File;
  }

  TTemporaryConfigHome Home;
};

TEST_F(KesmarSimScenario, AMistakeEndsItWithStatusTwoAndTheFilesLineBeforeAnythingIsPublished) {
  const std::string File = Scenario("[cassettes]\nupper = { notes = -1 }\n");
  TSimProcess Sim({"--com", std::to_string(kPort), "--scenario", File});
  EXPECT_EQ(Sim.Wait(10s), 2);
  EXPECT_EQ(Sim.ErrorOutput(), "kesmar-sim: " + File + ":2: notes must be a whole number from 0 to 100000\n");
  EXPECT_EQ(Sim.RemainingOutput(), "");
  // symlink_status looks at the link itself, so even a link whose device is already gone would
  // count as published.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(ComPortMapEntry(Home.PortsDirectory(), kPort))));
}

TEST_F(KesmarSimScenario, AFileThatIsNotThereEndsItWithStatusTwo) {
  TSimProcess Sim({"--com", std::to_string(kPort), "--scenario", Home.Root() + "/none.toml"});
  EXPECT_EQ(Sim.Wait(10s), 2);
  EXPECT_EQ(Sim.ErrorOutput(),
            "kesmar-sim: " + Home.Root() + "/none.toml: cannot be read: No such file or directory\n");
}

// The scenario's cassettes, then a flag after it that changes one of them.
TEST_F(KesmarSimScenario, TheDeviceIsTheScenariosWithTheOptionsAfterIt) {
  const std::string File = Scenario("[cassettes]\nupper = { present = false }\nlower = { notes = 0 }\n");
  // The order matters: --lower 9 follows the scenario and so replaces its notes = 0, while upper
  // keeps what the scenario says.
  TSimProcess Sim({"--com", std::to_string(kPort), "--unpaced", "--scenario", File, "--lower", "9"});
  const std::optional<std::string> Ready = Sim.ReadLine(10s);
  ASSERT_TRUE(Ready) << Sim.ErrorOutput();
  const std::string Prefix = "kesmar-sim: COM" + std::to_string(kPort) + " is ";
  ASSERT_EQ(Ready->rfind(Prefix, 0), 0u) << *Ready;
  const int Port = ::open(Ready->substr(Prefix.size()).c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(Port, 0);
  WriteAllBytes(Port, CommandFrame(Wire::Command::Status));
  // One ACK byte comes first, then the reply frame; the payload below is cut from the second byte
  // on.
  const std::vector<uint8_t> Answer = ReadBytesFor(Port, 1 + Wire::ReplyLength::Status, 5s);
  ::close(Port);
  ASSERT_EQ(Answer.size(), 1u + Wire::ReplyLength::Status);
  EXPECT_EQ(Answer[0], Wire::kAck);
  const std::vector<uint8_t> Payload = ReplyPayload({Answer.begin() + 1, Answer.end()});
  EXPECT_EQ(Payload.at(Wire::StatusReply::ErrorCause), Cause::UpperMissing);
  EXPECT_EQ(Payload.at(Wire::StatusReply::Sensor0), 0x02) << "the lower cassette in place and not empty";
}

}  // namespace
