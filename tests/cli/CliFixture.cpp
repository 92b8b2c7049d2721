/*
 * Runs the command-line program and its simulators as child processes and turns what they print
 * into values a test can compare. The constructor points XDG_STATE_HOME into the temporary home
 * before a test starts anything, and the destructor puts the old value back. StartSim files each
 * simulator in Sims under its port, where StopSim and the destructor find it. A port is opened up
 * once its simulator has named its device, and taken back before that simulator is signalled or
 * destroyed.
 */
#include "CliFixture.h"

#include <signal.h>

#include <cstdlib>
#include <regex>

using namespace std::chrono_literals;

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Lines;
  size_t Start = 0;
  for (size_t End; (End = Text.find('\n', Start)) != std::string::npos; Start = End + 1)
    Lines.push_back(Text.substr(Start, End - Start));
  // Text after the last LF is a line too, but a closing LF adds no empty one: "a\n\nb" gives "a",
  // "", "b", and "a\n" gives just "a".
  if (Start < Text.size()) Lines.push_back(Text.substr(Start));
  return Lines;
}

std::vector<std::string> TCliRun::OutLines() const { return SplitLines(Out); }

CliTest::CliTest() {
  if (const char* Saved = std::getenv("XDG_STATE_HOME")) FSavedStateHome = Saved;
  ::setenv("XDG_STATE_HOME", StateHome().c_str(), 1);
}

CliTest::~CliTest() {
  for (const auto& Sim : Sims) LeavePort(Sim.first);
  Sims.clear();
  // Unset and empty are kept apart: with nothing saved, the variable is removed again.
  if (FSavedStateHome)
    ::setenv("XDG_STATE_HOME", FSavedStateHome->c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

std::string CliTest::StartSim(unsigned Port, std::vector<std::string> Arguments) {
  Arguments.insert(Arguments.begin(), {"--com", std::to_string(Port), "--stats"});
  auto Sim = std::make_unique<TSimProcess>(Arguments);
  const std::optional<std::string> Line = Sim->ReadLine(5s);
  const std::string Prefix = "kesmar-sim: COM" + std::to_string(Port) + " is ";
  // Stored before the line is checked, so the destructor takes the port back after a failed start
  // too.
  Sims[Port] = std::move(Sim);
  if (!Line || !Line->starts_with(Prefix)) {
    ADD_FAILURE() << "kesmar-sim printed: " << Line.value_or("nothing");
    return {};
  }
  const std::string Device = Line->substr(Prefix.size());
  ReachPort(Port, Device);
  return Device;
}

TSimStats CliTest::StopSim(unsigned Port) {
  // Throws std::out_of_range for a port with no entry. The entry stays after the stop, so the
  // destructor calls LeavePort for it again.
  TSimProcess& Sim = *Sims.at(Port);
  LeavePort(Port);
  Sim.Signal(SIGINT);
  EXPECT_EQ(Sim.Wait(5s), std::optional<int>(0)) << Sim.ErrorOutput();
  const std::string Output = Sim.RemainingOutput();
  static const std::regex Pattern(
      "did frames (\\d+), naks (\\d+), commands (\\d+), replies (\\d+), replies taken (\\d+), "
      "notes dispensed (\\d+), notes rejected (\\d+)");
  std::smatch Match;
  TSimStats Stats;
  if (!std::regex_search(Output, Match, Pattern)) {
    ADD_FAILURE() << "no stats line in: " << Output;
    return Stats;
  }
  long* Fields[] = {&Stats.Frames,       &Stats.Naks,      &Stats.Commands, &Stats.Replies,
                    &Stats.RepliesTaken, &Stats.Dispensed, &Stats.Rejected};
  // Match[0] is the whole match, so figure i sits in group i + 1, and Fields must keep the order
  // of the pattern's groups.
  for (size_t i = 0; i < std::size(Fields); ++i) *Fields[i] = std::stol(Match[i + 1]);
  return Stats;
}

TCliRun CliTest::RunCli(const std::vector<std::string>& Arguments, std::chrono::milliseconds Timeout) {
  const std::unique_ptr<TChildProcess> Cli = StartCliProgram(Arguments);
  TCliRun Run;
  // Read to the end first, so that a full pipe never holds the program up.
  Run.Out = LinuxText(Cli->RemainingOutput());
  Run.Status = Cli->Wait(Timeout).value_or(-1);
  Run.Err = LinuxText(Cli->ErrorOutput());
  return Run;
}
