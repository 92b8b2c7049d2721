// kesmar-sim --replay on a capture of a real session: kesmar-cli sees the
// recorded dispenser again, a host that differs is named, and a file that
// cannot be replayed is refused before anything is published.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "CaptureWriter.h"
#include "RecordedSession.h"
#include "SimProcess.h"

namespace {

using namespace std::chrono_literals;

// The expected texts below spell out COM9 and com9, so they must change along with this number.
constexpr unsigned kReplayPort = 9;

// kesmar-sim replaying Capture as COM kReplayPort, once it has said so.
std::unique_ptr<TSimProcess> StartReplay(const std::string& Capture, std::vector<std::string> Options = {}) {
  // The fixed options go in front of the caller's. Waiting for the published line then makes sure
  // the port is there before kesmar-cli looks for it. A wrong line fails the test but still
  // returns the simulator, as EXPECT does not leave the function.
  Options.insert(Options.begin(), {"--com", std::to_string(kReplayPort), "--replay", Capture});
  auto Sim = std::make_unique<TSimProcess>(Options);
  const std::optional<std::string> Published = Sim->ReadLine(5s);
  EXPECT_TRUE(Published && Published->starts_with("kesmar-sim: COM9 is ")) << Published.value_or("nothing");
  return Sim;
}

const std::vector<std::string> kCommands = {"status", "dispense-lower 5", "purge", "dispense-upper 3"};
// A wrong block check, a split reply and a NAK, and a dispense with rejects.
const std::vector<std::string> kFaults = {"--bad-bcc",     "1",   "--split", "1:4:350", "--nak", "1",
                                          "--reject-rate", "0.5", "--seed",  "3"};

// The session is recorded through COM8 and replayed on COM9 with the same commands, and the two
// logs must be equal to the last character, the retries after the faults included.
TEST(ReplaySession, KesmarCliLogsTheRecordedSessionAgain) {
  TTemporaryConfigHome Home;
  const TRecordedSession Session = RecordSession(Home, kFaults, kCommands);

  const auto Sim = StartReplay(Session.Capture, {"--stats"});
  std::vector<std::string> Arguments = {"--com", std::to_string(kReplayPort)};
  Arguments.insert(Arguments.end(), kCommands.begin(), kCommands.end());
  EXPECT_EQ(RunCli(Arguments), Session.Log);

  // A lenient replay runs until it is interrupted. Its exit is awaited first, and only then is the
  // rest of its output searched for the count.
  Sim->Signal(SIGINT);
  EXPECT_EQ(Sim->Wait(5s), std::optional<int>(0));
  EXPECT_NE(Sim->RemainingOutput().find("kesmar-sim: COM9 replay differences 0"), std::string::npos);
  EXPECT_EQ(Sim->ErrorOutput(), "");
}

TEST(ReplaySession, StrictStopsAtTheFrameWithAnotherCountAndNamesIt) {
  TTemporaryConfigHome Home;
  const TRecordedSession Session = RecordSession(Home, {}, {"status", "dispense-lower 5"});
  // The record that holds the dispense frame (the host's ACK before it may
  // share the chunk).
  const std::vector<uint8_t> Lead = {0x04, 0x50, 0x02, 0x55};
  // Frame numbers start at 1, so 0 can mean that none was found, and it also ends the loop at the
  // first match. The index i becomes i + 1, as the notes count.
  size_t Record = 0;
  for (size_t i = 0; i < Session.Chunks.size() && Record == 0; ++i)
    if (Session.Chunks[i].Direction == TChunkDirection::HostToDevice &&
        std::ranges::search(Session.Chunks[i].Bytes, Lead).begin() != Session.Chunks[i].Bytes.end())
      Record = i + 1;
  ASSERT_NE(Record, 0u) << "no dispense frame in the record of:\n" << Session.Log;

  const auto Sim = StartReplay(Session.Capture, {"--replay-strict"});
  // What kesmar-cli prints is of no interest here, since its dispense gets no answer. The
  // simulator ends by itself with status 1, without a signal.
  RunCli({"--com", std::to_string(kReplayPort), "status", "dispense-lower 6"});
  EXPECT_EQ(Sim->Wait(5s), std::optional<int>(1));
  EXPECT_EQ(Sim->ErrorOutput(), "kesmar-sim: frame " + std::to_string(Record) +
                                    " of the record differs: expected 4 50 2 55 30 35 3 5, received 4 50 2 55 30 36 "
                                    "3 6; stopped at the first difference\n");
}

// Name becomes part of the test's name, so it may hold only letters, digits and underscores. Make
// puts the file at the path it is given, or leaves it out, and Said is a piece of the expected
// error text.
struct TUnplayable {
  const char* Name;
  std::function<void(const std::string& Path)> Make;
  const char* Said;
};

void PrintTo(const TUnplayable& File, std::ostream* Out) { *Out << File.Name; }

class UnplayableCapture : public testing::TestWithParam<TUnplayable> {};

TEST_P(UnplayableCapture, IsRefusedBeforeThePortIsPublished) {
  TTemporaryConfigHome Home;
  const std::string Path = Home.Root() + "/file.pcap";
  GetParam().Make(Path);
  TSimProcess Sim({"--com", std::to_string(kReplayPort), "--replay", Path});
  EXPECT_EQ(Sim.Wait(5s), std::optional<int>(2));
  const std::string Said = Sim.ErrorOutput();
  EXPECT_NE(Said.find(GetParam().Said), std::string::npos) << Said;
  // The published line goes to standard output, so an empty one shows that the refusal came first.
  EXPECT_EQ(Sim.RemainingOutput(), "");
  // symlink_status looks at the link itself, so a link left behind is noticed even when its target
  // is gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Home.PortsDirectory() + "/com9")));
}

// An empty list still creates the writer, which is how the file without chunks is made. The writer
// is destroyed on return, before the simulator opens the path.
void WriteChunks(const std::string& Path, const std::vector<TCaptureChunk>& Chunks) {
  TCaptureWriter Writer(Path);
  for (const TCaptureChunk& Chunk : Chunks) Writer.Write(Chunk.Direction, Chunk.Time, Chunk.Bytes);
}

// The cases go from no file at all to a proper capture that lacks one direction, each with its own
// message, so a refusal for the wrong reason fails too.
INSTANTIATE_TEST_SUITE_P(
    Files, UnplayableCapture,
    testing::Values(
        TUnplayable{"Missing", [](const std::string&) {}, "does not open"},
        TUnplayable{"NotACapture", [](const std::string& Path) { std::ofstream(Path) << "209 : ->STATUS\n"; },
                    "is not a capture file"},
        TUnplayable{"Empty", [](const std::string& Path) { WriteChunks(Path, {}); }, "holds no chunk"},
        TUnplayable{"NoDeviceSide",
                    [](const std::string& Path) {
                      // A complete status frame with a correct last byte, so the missing device
                      // side is the one thing left to refuse.
                      WriteChunks(Path, {{TChunkDirection::HostToDevice, {}, {0x04, 0x50, 0x02, 0x46, 0x03, 0x13}}});
                    },
                    "nothing the device sent"}),
    [](const testing::TestParamInfo<TUnplayable>& Info) { return std::string(Info.param.Name); });

}  // namespace
