/*
 * Strings a live session together in an order that matters: the simulator prints the path of its
 * port, the recorder opens that path, and the recorder's own port is mapped for COM8 before the
 * command line program starts. Its log is collected until it ends, then the recorder is stopped
 * and its chunks are written to a file.
 */
#include "RecordedSession.h"

#include <gtest/gtest.h>

#include "CaptureWriter.h"
#include "ChildProcess.h"
#include "PtyRecorder.h"
#include "SimProcess.h"

using namespace std::chrono_literals;

namespace {

constexpr unsigned kDevicePort = 7;
constexpr unsigned kHostPort = 8;

}  // namespace

std::string RunCli(const std::vector<std::string>& Arguments) {
  TChildProcess Cli(KESMAR_CLI, Arguments);
  const std::string Log = Cli.RemainingOutput();
  EXPECT_TRUE(Cli.Wait(60s).has_value()) << Log;
  return Log;
}

TRecordedSession RecordSession(TTemporaryConfigHome& Home, const std::vector<std::string>& SimOptions,
                               const std::vector<std::string>& Commands) {
  std::vector<std::string> Arguments = {"--com", std::to_string(kDevicePort)};
  Arguments.insert(Arguments.end(), SimOptions.begin(), SimOptions.end());
  TSimProcess Sim(Arguments);
  const std::optional<std::string> Published = Sim.ReadLine(5s);
  const std::string Prefix = "kesmar-sim: COM" + std::to_string(kDevicePort) + " is ";
  // The device path is whatever follows this prefix, so a changed greeting fails here, and the
  // caller gets an empty session with no capture path.
  if (!Published || !Published->starts_with(Prefix)) {
    ADD_FAILURE() << "kesmar-sim printed: " << Published.value_or("nothing");
    return {};
  }
  TPtyRecorder Recorder(Published->substr(Prefix.size()));
  Home.MapPort(kHostPort, Recorder.HostPath());

  std::vector<std::string> CliArguments = {"--com", std::to_string(kHostPort)};
  CliArguments.insert(CliArguments.end(), Commands.begin(), Commands.end());
  TRecordedSession Session;
  Session.Log = RunCli(CliArguments);
  // Stop joins the copying thread, so the chunks are complete before they are written.
  Session.Chunks = Recorder.Stop();
  Session.Capture = Home.Root() + "/session.pcap";
  TCaptureWriter Writer(Session.Capture);
  for (const TCaptureChunk& Chunk : Session.Chunks) Writer.Write(Chunk.Direction, Chunk.Time, Chunk.Bytes);
  return Session;
}
