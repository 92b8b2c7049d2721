// kesmar-cli against kesmar-sim programs that are killed and started again:
// a port whose device vanishes is marked gone, looked for once a second and
// resumed; Ctrl+C and the end of --duration cut a reply wait short; every
// signal that ends it leaves no lock file, and the summary names it; a
// journal that stops is said. Linux only: the devices vanish by SIGKILL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "CliFixture.h"

namespace {

using namespace std::chrono_literals;
using TSteady = std::chrono::steady_clock;

// Reads Next until a line holds Piece; false when none does in time.
template <typename TNext>
bool AwaitLine(TNext Next, const std::string& Piece, std::chrono::milliseconds Timeout = 20s) {
  const auto Deadline = TSteady::now() + Timeout;
  while (TSteady::now() < Deadline) {
    const std::optional<std::string> Line =
        Next(std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TSteady::now()));
    if (!Line) return false;
    if (Line->find(Piece) != std::string::npos) return true;
  }
  return false;
}

bool AwaitErrorLine(TChildProcess& Cli, const std::string& Piece) {
  return AwaitLine([&Cli](std::chrono::milliseconds Left) { return Cli.ReadErrorLine(Left); }, Piece);
}

bool AwaitOutputLine(TChildProcess& Cli, const std::string& Piece) {
  return AwaitLine([&Cli](std::chrono::milliseconds Left) { return Cli.ReadLine(Left); }, Piece);
}

class Outage : public CliTest {
 protected:
  // The simulator on Port vanishes as an unplugged device does.
  void KillSim(unsigned Port) {
    Sims.at(Port)->Signal(SIGKILL);
    EXPECT_TRUE(Sims.at(Port)->Wait(5s).has_value());
  }

  uintmax_t JournalBytes(unsigned Port) const {
    uintmax_t Bytes = 0;
    const std::filesystem::path Folder = std::filesystem::path(StateHome()) / "tovrin-kesmar" / "journal" / "burn-in";
    const std::string Ours = "kesmar-cli_COM" + std::to_string(Port) + "_";
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
      if (Entry.is_regular_file() && Entry.path().filename().string().starts_with(Ours)) Bytes += Entry.file_size();
    return Bytes;
  }

  // Brings the device back after Cli's port has been without it for at least
  // Lost, lets the port run again, then stops the burn-in; its port's summary.
  nlohmann::json ResumeAndStop(TChildProcess& Cli, unsigned Port, double Lost) {
    StartSim(Port);
    EXPECT_TRUE(AwaitErrorLine(Cli, "  now ")) << "the port runs again";
    EXPECT_TRUE(AwaitErrorLine(Cli, "COM" + std::to_string(Port) + "  cycle"));
    Cli.Signal(SIGINT);
    const std::string Summary = Cli.RemainingOutput();
    EXPECT_EQ(Cli.Wait(5s), std::optional<int>(130));
    const nlohmann::json Ours = nlohmann::json::parse(Summary)["ports"][0];
    EXPECT_EQ(Ours["opened"], true);
    EXPECT_EQ(Ours["outages"], 1);
    EXPECT_GE(Ours["seconds_lost"].get<double>(), Lost);
    EXPECT_GE(Ours["failed_opens"].get<double>(), 1);
    EXPECT_LE(Ours["failed_opens"].get<double>(), Ours["seconds_lost"].get<double>() + 1)
        << "looked for it more often than once a second";
    EXPECT_GT(Ours["succeeded"].get<long>(), 0);
    StopSim(Port);
    return Ours;
  }

  static std::string JournalText(const nlohmann::json& Port) {
    std::ifstream File(Port.at("journal").get<std::string>());
    return {std::istreambuf_iterator<char>(File), {}};
  }
};

size_t Occurrences(const std::string& Text, const std::string& Piece) {
  size_t Count = 0;
  for (size_t At = Text.find(Piece); At != std::string::npos; At = Text.find(Piece, At + 1)) ++Count;
  return Count;
}

TEST_F(Outage, ABurnInPortWhoseDeviceVanishesIsMarkedGoneAndResumesWhenItIsBack) {
  constexpr unsigned kPort = 21;
  StartSim(kPort);
  const std::unique_ptr<TChildProcess> Process = StartCliProgram(
      {"burn-in", "--com", std::to_string(kPort), "--json", "--progress-every", "1", "--sequence", "status, purge"});
  TChildProcess& Cli = *Process;
  ASSERT_TRUE(AwaitErrorLine(Cli, "COM21  cycle")) << "no progress line";

  KillSim(kPort);
  ASSERT_TRUE(AwaitErrorLine(Cli, "device gone since ")) << "the progress line tells the port is gone";
  // Looking once a second for a device that is not there writes nothing.
  const uintmax_t Before = JournalBytes(kPort);
  std::this_thread::sleep_for(2500ms);
  EXPECT_LT(JournalBytes(kPort) - Before, 200u) << "the journal grows while the device is gone";

  const nlohmann::json Port = ResumeAndStop(Cli, kPort, 2.5);
  EXPECT_GE(Port["failed"]["port-failure"].get<long>() + Port["failed"]["no-reply"].get<long>(), 1);
  EXPECT_LE(Port["failed"]["port-failure"].get<long>() + Port["failed"]["no-reply"].get<long>(), 2)
      << "commands ran on a port that was gone";
  const std::string Journal = JournalText(Port);
  EXPECT_EQ(Occurrences(Journal, "the device is gone"), 1u) << Journal;
  EXPECT_EQ(Occurrences(Journal, "COM21 is back after "), 1u) << Journal;
}

TEST_F(Outage, APortThatWouldNotOpenIsLookedForOnceASecondAndRunsOnceItIsThere) {
  constexpr unsigned kPort = 22;
  const std::unique_ptr<TChildProcess> Process = StartCliProgram(
      {"burn-in", "--com", std::to_string(kPort), "--json", "--progress-every", "1", "--sequence", "status"});
  TChildProcess& Cli = *Process;
  ASSERT_TRUE(AwaitErrorLine(Cli, "COM22  not opened: "));
  std::this_thread::sleep_for(1500ms);
  ResumeAndStop(Cli, kPort, 1.5);
}

// A silent device: the frame is ACKed and no reply ever comes, so the driver
// would wait three times 61 s.
struct TDurationCase {
  const char* Name;
  bool Vanishes;  // the device goes away in the middle of the wait
};

class DurationKept : public Outage, public testing::WithParamInterface<TDurationCase> {};

TEST_P(DurationKept, EvenInTheMiddleOfALongReplyWait) {
  constexpr unsigned kPort = 23;
  StartSim(kPort, {"--silent", "1000"});
  const auto Start = TSteady::now();
  const std::unique_ptr<TChildProcess> Process =
      StartCliProgram({"burn-in", "--com", std::to_string(kPort), "--duration", "3s", "--json", "--progress-every", "1",
                       "--sequence", "status"});
  TChildProcess& Cli = *Process;
  ASSERT_TRUE(AwaitErrorLine(Cli, "waiting for the reply, attempt 1 of 3"));
  if (GetParam().Vanishes) KillSim(kPort);
  const std::string Summary = Cli.RemainingOutput();
  const std::optional<int> Status = Cli.Wait(10s);
  const double Took = std::chrono::duration<double>(TSteady::now() - Start).count();
  ASSERT_TRUE(Status.has_value());
  // Either way the port passed nothing: cut short with no command ended, or gone.
  EXPECT_EQ(*Status, 3) << Cli.ErrorOutput();
  EXPECT_LT(Took, 6.0) << "the burn-in overran its three seconds";
  const nlohmann::json Parsed = nlohmann::json::parse(Summary);
  EXPECT_EQ(Parsed["interrupted"], false);
  EXPECT_LT(Parsed["elapsed_s"].get<double>(), 4.5);
  EXPECT_EQ(Parsed["ports"][0]["outages"], GetParam().Vanishes ? 1 : 0);
  EXPECT_EQ(Parsed["ports"][0]["cut_short"], !GetParam().Vanishes);
}

const TDurationCase kDurationCases[] = {{"SilentDevice", false}, {"DeviceVanishes", true}};
INSTANTIATE_TEST_SUITE_P(Cli, DurationKept, testing::ValuesIn(kDurationCases),
                         [](const testing::TestParamInfo<TDurationCase>& Info) { return Info.param.Name; });

TEST_F(Outage, CtrlCCutsTheOnePortRunnersReplyWaitShort) {
  constexpr unsigned kPort = 24;
  StartSim(kPort, {"--silent", "1"});
  const std::unique_ptr<TChildProcess> Process =
      StartCliProgram({"--com", std::to_string(kPort), "--json", "status", "purge"});
  TChildProcess& Cli = *Process;
  ASSERT_TRUE(AwaitOutputLine(Cli, "<-ASC"));
  Cli.Signal(SIGINT);
  EXPECT_EQ(Cli.Wait(2s), std::optional<int>(130)) << "Ctrl+C waited for the exchange";
  const std::vector<std::string> Lines = SplitLines(Cli.RemainingOutput());
  ASSERT_FALSE(Lines.empty());
  const nlohmann::json Last = nlohmann::json::parse(Lines.back());
  EXPECT_EQ(Last["type"], "command");
  EXPECT_EQ(Last["outcome"], "stopped");
  EXPECT_NE(Cli.ErrorOutput().find("interrupted; 1 command not run"), std::string::npos);
  // The port was let go: the next program opens it at once.
  EXPECT_EQ(RunCli({"--com", std::to_string(kPort), "status"}).Status, 0);
}

TEST_F(Outage, TheOnePortRunnerEndsAtOnceWhenTheDeviceVanishesMidWait) {
  constexpr unsigned kPort = 25;
  StartSim(kPort, {"--silent", "1"});
  const std::unique_ptr<TChildProcess> Process =
      StartCliProgram({"--com", std::to_string(kPort), "--keep-going", "status", "status", "purge"});
  TChildProcess& Cli = *Process;
  ASSERT_TRUE(AwaitOutputLine(Cli, "<-ASC"));
  KillSim(kPort);
  EXPECT_EQ(Cli.Wait(3s), std::optional<int>(3)) << "the run waited for a device that is gone";
  const std::string Err = Cli.ErrorOutput();
  EXPECT_NE(Err.find("COM25 is gone"), std::string::npos) << Err;
  EXPECT_NE(Err.find("2 commands not run"), std::string::npos) << Err;
}

// The lock files kesmar-cli keeps in the test's lock folder.
size_t LockFiles(const TTemporaryConfigHome& Home) {
  size_t Count = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Home.LockFolder()))
    if (Entry.path().filename().string().starts_with("LCK..")) ++Count;
  return Count;
}

// Waits until the program keeps Count lock files: its ports are open.
bool AwaitLockFiles(const TTemporaryConfigHome& Home, size_t Count) {
  const auto Deadline = TSteady::now() + 20s;
  for (; LockFiles(Home) != Count; std::this_thread::sleep_for(5ms))
    if (TSteady::now() > Deadline) return false;
  return true;
}

struct TSignalCase {
  const char* Name;
  int Signal;
  const char* Said;  // in the summary's first line
};

const TSignalCase kSignalCases[] = {
    {"Interrupt", SIGINT, ", stopped by Ctrl+C"},
    {"Terminate", SIGTERM, ", stopped by SIGTERM"},
    {"HangUp", SIGHUP, ", stopped by SIGHUP"},
};

void PrintTo(const TSignalCase& Case, std::ostream* Out) { *Out << Case.Name; }

class BurnInStoppedBy : public CliTest, public testing::WithParamInterface<TSignalCase> {};

TEST_P(BurnInStoppedBy, TheSummarySaysWhichSignalAndNoLockFileIsLeft) {
  constexpr unsigned kPort = 26;
  StartSim(kPort, {"--silent", "1000"});
  const std::unique_ptr<TChildProcess> Process =
      StartCliProgram({"burn-in", "--com", std::to_string(kPort), "--progress-every", "1", "--sequence", "status"});
  TChildProcess& Cli = *Process;
  ASSERT_TRUE(AwaitErrorLine(Cli, "waiting for the reply, attempt 1 of 3"));
  Cli.Signal(GetParam().Signal);
  const std::optional<std::string> First = Cli.ReadLine(10s);
  EXPECT_EQ(Cli.Wait(10s), std::optional<int>(130));
  ASSERT_TRUE(First.has_value());
  EXPECT_TRUE(First->ends_with(GetParam().Said)) << *First;
  EXPECT_EQ(LockFiles(Home), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cli, BurnInStoppedBy, testing::ValuesIn(kSignalCases),
                         [](const testing::TestParamInfo<TSignalCase>& Info) { return Info.param.Name; });

// The second signal ends the program at once, and so does a third while
// the second's summary is printed: their lock files go all the same. The
// signals come together, while the program is stopped, so that none of
// them finds the ports already closed.
struct TAtOnceCase {
  const char* Name;
  std::vector<unsigned> Ports;
  bool BurnIn;
  std::vector<int> Signals;
};

const TAtOnceCase kAtOnceCases[] = {
    {"OnePortSecondSignal", {27}, false, {SIGINT, SIGTERM}},
    {"BurnInSecondSignal", {27, 28, 29}, true, {SIGINT, SIGTERM}},
    {"BurnInThirdSignal", {27, 28, 29}, true, {SIGHUP, SIGINT, SIGTERM}},
};

void PrintTo(const TAtOnceCase& Case, std::ostream* Out) { *Out << Case.Name; }

class EndedAtOnce : public CliTest, public testing::WithParamInterface<TAtOnceCase> {};

TEST_P(EndedAtOnce, LeavesNoLockFile) {
  const TAtOnceCase& Case = GetParam();
  std::string List;
  for (unsigned Port : Case.Ports) {
    StartSim(Port, {"--silent", "1000"});
    if (!List.empty()) List += ',';
    List += std::to_string(Port);
  }
  const std::unique_ptr<TChildProcess> Process =
      StartCliProgram(Case.BurnIn ? std::vector<std::string>{"burn-in", "--com", List, "--sequence", "status"}
                                  : std::vector<std::string>{"--com", List, "status"});
  TChildProcess& Cli = *Process;
  ASSERT_TRUE(AwaitLockFiles(Home, Case.Ports.size()));
  Cli.Signal(SIGSTOP);
  siginfo_t Stopped{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(Cli.Pid()), &Stopped, WSTOPPED | WNOWAIT), 0);
  for (int Signal : Case.Signals) Cli.Signal(Signal);
  Cli.Signal(SIGCONT);
  Cli.RemainingOutput();
  EXPECT_EQ(Cli.Wait(10s), std::optional<int>(130));
  EXPECT_EQ(LockFiles(Home), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cli, EndedAtOnce, testing::ValuesIn(kAtOnceCases),
                         [](const testing::TestParamInfo<TAtOnceCase>& Info) { return Info.param.Name; });

// A full disk, made by a file size limit of one block: the journal stops
// after its first lines, the run goes on, and the summary and the exit
// status say the journal is not whole.
TEST_F(Outage, ABurnInWhoseJournalStoppedSaysSoAndDoesNotExitGood) {
  constexpr unsigned kPort = 30;
  StartSim(kPort);
  TChildProcess Cli("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", KESMAR_CLI, "burn-in", "--com",
                                std::to_string(kPort), "--cycles", "20", "--sequence", "status"});
  const std::string Table = Cli.RemainingOutput();
  EXPECT_EQ(Cli.Wait(30s), std::optional<int>(5)) << Table << Cli.ErrorOutput();
  // The reason, with its long path, may be wrapped onto lines further in.
  const std::string Wrap = "\n         ";
  std::string Summary;
  for (size_t i = 0; i < Table.size(); ++i) {
    const bool Wrapped = Table.compare(i, Wrap.size(), Wrap) == 0;
    Summary += Wrapped ? ' ' : Table[i];
    if (Wrapped) i += Wrap.size() - 1;
  }
  EXPECT_NE(Summary.find("commands 20  succeeded 20"), std::string::npos) << Summary;
  EXPECT_NE(Summary.find("journal stopped: cannot write "), std::string::npos) << Summary;
  EXPECT_NE(Summary.find(": File too large\n"), std::string::npos) << Summary;
  EXPECT_EQ(Summary.find("journal /"), std::string::npos) << "named as if it were whole:\n" << Summary;
}

}  // namespace
