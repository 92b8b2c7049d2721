#pragma once
// kesmar-cli and kesmar-sim run as programs, in a throw-away port map and
// state folder (the journals go there). The same tests run the Windows
// kesmar-cli under Wine (CliProgram.h).
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CliProgram.h"
#include "SimProcess.h"
#include "TemporaryConfigHome.h"

struct TCliRun {
  int Status = -1;
  std::string Out;
  std::string Err;
  std::vector<std::string> OutLines() const;
};

// What kesmar-sim --stats printed when it stopped.
struct TSimStats {
  long Frames = -1, Naks = -1, Commands = -1, Replies = -1, RepliesTaken = -1, Dispensed = -1, Rejected = -1;
};

class CliTest : public testing::Test {
 protected:
  CliTest();
  ~CliTest() override;

  // Starts kesmar-sim --stats on Port with Arguments; returns its device.
  std::string StartSim(unsigned Port, std::vector<std::string> Arguments = {});
  // Stops it as Ctrl+C does and reads its --stats line.
  TSimStats StopSim(unsigned Port);
  // Runs kesmar-cli to its end.
  TCliRun RunCli(const std::vector<std::string>& Arguments,
                 std::chrono::milliseconds Timeout = std::chrono::seconds(60));
  std::string StateHome() const { return Home.Root() + "/state"; }

  TTemporaryConfigHome Home;
  std::map<unsigned, std::unique_ptr<TSimProcess>> Sims;

 private:
  std::optional<std::string> FSavedStateHome;
};

std::vector<std::string> SplitLines(const std::string& Text);
