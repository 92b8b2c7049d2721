// kesmar-sim's link in the port map as a program meets it: a killed
// simulator's stale link leads nowhere (also when its pseudo-terminal number
// went to another program's terminal) until a new simulator replaces it,
// simultaneous starts for one port have one winner, and what is not its own
// is refused with what stands in the way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ComPortLock.h"
#include "ComPortMap.h"
#include "Dispenser.h"
#include "EndedProcess.h"
#include "FileFacts.h"
#include "PortDiagnosis.h"
#include "PseudoTerminal.h"
#include "SimProcess.h"
#include "TemporaryConfigHome.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned kPort = 51;

std::string Target(const std::string& Path) { return LinkTarget(Path).value_or(""); }

bool Exists(const std::string& Path) { return std::filesystem::exists(std::filesystem::symlink_status(Path)); }

std::vector<std::string> Arguments() { return {"--com", std::to_string(kPort)}; }

const std::string kReadyPrefix = "kesmar-sim: COM" + std::to_string(kPort) + " is ";

class KesmarSimLink : public testing::Test {
 protected:
  std::string Entry() const { return ComPortMapEntry(ComPortMapDirectory(), kPort); }

  // The device a simulator published, or empty when it printed no ready line.
  static std::string Published(TSimProcess& Sim) {
    const std::optional<std::string> Line = Sim.ReadLine(10s);
    return Line && Line->starts_with(kReadyPrefix) ? Line->substr(kReadyPrefix.size()) : std::string();
  }

  // Leaves the link of a simulator killed outright; returns its device.
  std::string KilledSimulatorsLink() {
    TSimProcess Killed(Arguments());
    const std::string Device = Published(Killed);
    Killed.Signal(SIGKILL);
    Killed.Wait(5s);
    // The kernel frees the number a little after the process is gone.
    const auto Deadline = std::chrono::steady_clock::now() + 2s;
    while (Exists(Device) && std::chrono::steady_clock::now() < Deadline) std::this_thread::sleep_for(10ms);
    return Device;
  }

  TTemporaryConfigHome Home;
};

TEST_F(KesmarSimLink, StaleLinkLeadsNowhereUntilANewSimulatorReplacesIt) {
  const std::string Stale = KilledSimulatorsLink();
  ASSERT_FALSE(Stale.empty());
  ASSERT_EQ(Target(Entry()), Stale) << "a killed simulator cannot clean up";
  // The next pseudo-terminal gets the lowest free number: most often the one
  // the link still names.
  TPseudoTerminal OtherProgram;

  TDispenser Driver;
  Driver.FPortNumber = kPort;
  EXPECT_FALSE(Driver.OpenPort());
  EXPECT_FALSE(Driver.GetStatus());
  EXPECT_TRUE(OtherProgram.ReadMaster(1, 100ms).empty()) << "nothing reached another program's terminal";
  const TPortDiagnosis Diagnosis = DiagnosePort(kPort);
  EXPECT_EQ(Diagnosis.Problem, TPortProblem::Refused);
  EXPECT_NE(Diagnosis.Reason.find("stale link of a virtual dispenser that is no longer running"), std::string::npos)
      << Diagnosis.Reason;

  TSimProcess Next(Arguments());
  const std::string Device = Published(Next);
  ASSERT_FALSE(Device.empty()) << Next.ErrorOutput();
  EXPECT_EQ(Target(Entry()), Device);
  ASSERT_TRUE(Driver.OpenPort());
  EXPECT_TRUE(Driver.GetStatus());
  Driver.ClosePort();
  Next.Signal(SIGTERM);
  EXPECT_EQ(Next.Wait(5s), std::optional<int>(0));
  EXPECT_FALSE(Exists(Entry()));
  EXPECT_FALSE(Exists(Entry() + ".lock")) << "the lock file goes with the link";
}

TEST_F(KesmarSimLink, OfSimultaneousStartsForOnePortOneWins) {
  // A killed simulator's stale link, whose number went to another program's
  // terminal, and the lock file that names it.
  TPseudoTerminal OtherProgram;
  const std::string Stale = ComPortMapEntry(Home.PortsDirectory(), kPort);
  std::ofstream(ComPortLockPath(Stale)) << PidOfAnEndedProcess() << " " << OtherProgram.SlavePath() << "\n";
  std::filesystem::create_symlink(OtherProgram.SlavePath(), Stale);
  constexpr int kStarts = 20;
  std::vector<std::unique_ptr<TSimProcess>> Sims;
  for (int Start = 0; Start < kStarts; ++Start) Sims.push_back(std::make_unique<TSimProcess>(Arguments()));

  std::vector<std::string> Winners;
  for (auto& Sim : Sims) {
    const std::string Device = Published(*Sim);
    if (!Device.empty()) {
      Winners.push_back(Device);
      continue;
    }
    EXPECT_EQ(Sim->Wait(5s), std::optional<int>(1));
    EXPECT_NE(Sim->ErrorOutput().find("which is still running; choose another --com"), std::string::npos);
  }
  ASSERT_EQ(Winners.size(), 1u);
  EXPECT_EQ(Target(Entry()), Winners.front());
}

// What stands at the entry, and a phrase of kesmar-sim's refusal.
enum class TObstacle { LinkToADevice, UsersOwnPseudoTerminal, RegularFile, Folder, MapFolderOthersMayWrite };

struct TObstacleCase {
  const char* Name;
  TObstacle Obstacle;
  const char* Says;
};

// Printed by its name: the row's padding bytes hold nothing to show.
void PrintTo(const TObstacleCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TObstacleCase kObstacleCases[] = {
    {"LinkToADevice", TObstacle::LinkToADevice, "points to /dev/null, a device someone mapped there"},
    {"UsersOwnPseudoTerminal", TObstacle::UsersOwnPseudoTerminal, "a device someone mapped there"},
    {"RegularFile", TObstacle::RegularFile, " is a regular file, not a link"},
    {"Folder", TObstacle::Folder, " is a folder, not a link"},
    {"MapFolderOthersMayWrite", TObstacle::MapFolderOthersMayWrite, "other users may change the folder"},
};

class KesmarSimObstacle : public KesmarSimLink, public testing::WithParamInterface<TObstacleCase> {
 protected:
  TPseudoTerminal UsersTerminal;
};

TEST_P(KesmarSimObstacle, RefusesAndSaysWhatIsInTheWay) {
  const TObstacleCase& Case = GetParam();
  switch (Case.Obstacle) {
    case TObstacle::LinkToADevice: Home.MapPort(kPort, "/dev/null"); break;
    // A socat pair linked by hand, without a lock file.
    case TObstacle::UsersOwnPseudoTerminal:
      std::filesystem::create_symlink(UsersTerminal.SlavePath(), ComPortMapEntry(Home.PortsDirectory(), kPort));
      break;
    case TObstacle::RegularFile: std::ofstream(Home.PortsDirectory() + "/com51") << "notes\n"; break;
    case TObstacle::Folder: std::filesystem::create_directory(Home.PortsDirectory() + "/com51"); break;
    case TObstacle::MapFolderOthersMayWrite: ::chmod(Home.PortsDirectory().c_str(), 0775); break;
  }
  const std::string Before = Target(Entry());
  TSimProcess Sim(Arguments());
  EXPECT_EQ(Sim.Wait(5s), std::optional<int>(1));
  const std::string Said = Sim.ErrorOutput();
  EXPECT_NE(Said.find(Case.Says), std::string::npos) << Said;
  EXPECT_EQ(Said.find("a device in use"), std::string::npos) << Said;
  EXPECT_EQ(Target(Entry()), Before) << "left alone";
}

INSTANTIATE_TEST_SUITE_P(Entries, KesmarSimObstacle, testing::ValuesIn(kObstacleCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The entry's target is outside text: a line break or an escape sequence in
// it is written as the journal writes it (\n, \x1B), never sent to the
// terminal.
TEST_F(KesmarSimLink, ARefusalWritesTheTargetsControlCharactersAsEscapes) {
  std::filesystem::create_directories(Home.PortsDirectory());
  std::filesystem::create_symlink("/tmp/tty\n\x1B[2J\rgone", Entry());
  TSimProcess Sim(Arguments());
  EXPECT_EQ(Sim.Wait(5s), std::optional<int>(1));
  const std::string Said = Sim.ErrorOutput();
  EXPECT_NE(Said.find("/tmp/tty\\n\\x1B[2J\\rgone"), std::string::npos) << Said;
  EXPECT_EQ(Said.find_first_of("\x1B\r"), std::string::npos) << Said;
  EXPECT_EQ(Said.find('\n'), Said.size() - 1) << "one line:\n" << Said;
}

}  // namespace
