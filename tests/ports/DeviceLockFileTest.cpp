// The lock files of /run/lock, by which other serial programs keep a port:
// their names and contents, a port such a program keeps left alone and named,
// stale files replaced, and ours kept while the port is open and removed
// when it closes, never a live holder's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "DeviceLockFile.h"
#include "Dispenser.h"
#include "EndedProcess.h"
#include "LockFileKeeper.h"
#include "OrdinaryUser.h"
#include "PortDiagnosis.h"
#include "PseudoTerminal.h"
#include "TemporaryConfigHome.h"

namespace {

constexpr unsigned kPort = 6;

bool Exists(const std::string& Path) { return std::filesystem::exists(std::filesystem::symlink_status(Path)); }

std::string Contents(const std::string& Path) {
  std::ifstream File(Path);
  return std::string(std::istreambuf_iterator<char>(File), {});
}

struct TNameCase {
  const char* Name;
  const char* Device;
  const char* LockFile;  // empty: none
};

const TNameCase kNameCases[] = {
    {"UsbAdapter", "/dev/ttyUSB0", "/run/lock/LCK..ttyUSB0"},
    {"PseudoTerminal", "/dev/pts/3", "/run/lock/LCK..pts_3"},
    {"DeeperPath", "/dev/serial/by-id/usb-x-if00", "/run/lock/LCK..serial_by-id_usb-x-if00"},
    {"NotADevice", "/tmp/ttyV0", ""},
    {"DevicesFolderItself", "/dev/", ""},
    {"Nothing", "", ""},
};

class DeviceLockFileName : public testing::TestWithParam<TNameCase> {};

TEST_P(DeviceLockFileName, IsTheDevicesPathUnderDevWithUnderscores) {
  EXPECT_EQ(DeviceLockFilePath("/run/lock", GetParam().Device), GetParam().LockFile);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceLockFileName, testing::ValuesIn(kNameCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TPidCase {
  const char* Name;
  const char* Text;
  pid_t Pid;  // 0: names none
};

const TPidCase kPidCases[] = {
    {"TenCharactersAndANewline", "      4242\n", 4242},
    {"Bare", "4242", 4242},
    {"NewlineOnly", "4242\n", 4242},
    {"Empty", "", 0},
    {"Blank", "          \n", 0},
    {"Words", "not a pid\n", 0},
    {"Zero", "         0\n", 0},
    {"Negative", "        -5\n", 0},
    {"TwoNumbers", "4242 4243\n", 0},
};

class DeviceLockFilePid : public testing::TestWithParam<TPidCase> {};

TEST_P(DeviceLockFilePid, IsReadAsTerminalProgramsWriteIt) {
  EXPECT_EQ(LockFilePid(GetParam().Text).value_or(0), GetParam().Pid);
}

INSTANTIATE_TEST_SUITE_P(Texts, DeviceLockFilePid, testing::ValuesIn(kPidCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Port kPort leads to a free pseudo-terminal, in a lock folder of the test's own.
class DeviceLockFileOnAPort : public testing::Test {
 protected:
  void SetUp() override {
    Home.MapPort(kPort, Pty.SlavePath());
    Driver.FPortNumber = kPort;
  }

  std::string LockFile() const { return DeviceLockFilePath(Home.LockFolder(), Pty.SlavePath()); }

  TTemporaryConfigHome Home;
  TPseudoTerminal Pty;
  TDispenser Driver;
};

TEST_F(DeviceLockFileOnAPort, WhileThePortIsOursItsLockFileNamesUs) {
  ASSERT_TRUE(Driver.OpenPort());
  EXPECT_EQ(Contents(LockFile()), LockFileText(::getpid()));
  struct stat Status {};
  ASSERT_EQ(::stat(LockFile().c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0044, 0044u) << "other programs read it";
  Driver.ClosePort();
  EXPECT_FALSE(Exists(LockFile()));
}

TEST_F(DeviceLockFileOnAPort, APortAnotherProgramKeepsIsBusyNamedAndUntouched) {
  TLockFileKeeper Keeper(LockFile());
  const std::string Holder = "sleep (pid " + std::to_string(Keeper.Pid()) + ")";

  EXPECT_FALSE(Driver.OpenPort());
  int Exclusive = 0;
  EXPECT_EQ(::ioctl(Pty.Slave(), TIOCGEXCL, &Exclusive), 0);
  EXPECT_EQ(Exclusive, 0) << "not opened alongside";
  const TPortDiagnosis Diagnosis = DiagnosePort(kPort);
  EXPECT_EQ(Diagnosis.Problem, TPortProblem::Busy);
  EXPECT_EQ(Diagnosis.Holder, Holder);
  EXPECT_EQ(Diagnosis.Reason, Pty.SlavePath() + " is in use by " + Holder + ", by its lock file " + LockFile() +
                                  "; close the port there first");
  EXPECT_EQ(Contents(LockFile()), LockFileText(Keeper.Pid())) << "a live holder's file is left as it is";

  // Its program ended without removing it: stale, and the port is free.
  Keeper.Crash();
  ASSERT_TRUE(Driver.OpenPort());
  EXPECT_EQ(Contents(LockFile()), LockFileText(::getpid()));
  Driver.ClosePort();
  EXPECT_FALSE(Exists(LockFile()));
}

TEST_F(DeviceLockFileOnAPort, AFileAnotherProgramMadeInPlaceOfOursIsLeftWhenThePortCloses) {
  ASSERT_TRUE(Driver.OpenPort());
  {
    TLockFileKeeper Keeper(LockFile());
    Driver.ClosePort();
    EXPECT_EQ(Contents(LockFile()), LockFileText(Keeper.Pid()));
  }
}

// What a lock file that names no live process holds, and whether the port
// then keeps a file of ours.
enum class TLeftover { EndedProcess, EmptyLongAgo, Words };

struct TLeftoverCase {
  const char* Name;
  TLeftover Leftover;
  bool Replaced;  // ours while the port is open, gone after; else left as it was
};

const TLeftoverCase kLeftoverCases[] = {
    {"OfAnEndedProcess", TLeftover::EndedProcess, true},
    // Its program ended between making it and writing its pid.
    {"EmptySinceAMinute", TLeftover::EmptyLongAgo, true},
    // Some other program's format: not ours to remove.
    {"NamingNoPidInWords", TLeftover::Words, false},
};

void PrintTo(const TLeftoverCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DeviceLockFileLeftover : public DeviceLockFileOnAPort, public testing::WithParamInterface<TLeftoverCase> {};

TEST_P(DeviceLockFileLeftover, DoesNotKeepThePort) {
  const TLeftoverCase& Case = GetParam();
  std::string Text;
  switch (Case.Leftover) {
    case TLeftover::EndedProcess: Text = LockFileText(PidOfAnEndedProcess()); break;
    case TLeftover::EmptyLongAgo: break;
    case TLeftover::Words: Text = "not a pid\n"; break;
  }
  std::ofstream(LockFile()) << Text;
  if (Case.Leftover == TLeftover::EmptyLongAgo) {
    const timespec MinuteAgo[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, LockFile().c_str(), MinuteAgo, 0), 0);
  }

  ASSERT_TRUE(Driver.OpenPort());
  EXPECT_EQ(Contents(LockFile()), Case.Replaced ? LockFileText(::getpid()) : Text);
  Driver.ClosePort();
  EXPECT_EQ(Exists(LockFile()), !Case.Replaced);
  if (!Case.Replaced) {
    EXPECT_EQ(Contents(LockFile()), Text);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DeviceLockFileLeftover, testing::ValuesIn(kLeftoverCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Another program racing us for the port: it has made its lock file, which
// is still empty, and once we have read it, it goes on (Next) as the
// winner or the loser of the race does.
class TProgramMakingItsLockFile {
 public:
  TProgramMakingItsLockFile(const std::string& LockFile, std::function<void()> Next) {
    std::ofstream{LockFile};
    FWatch = ::inotify_init1(IN_CLOEXEC);
    const bool Watched = FWatch >= 0 && ::inotify_add_watch(FWatch, LockFile.c_str(), IN_CLOSE_NOWRITE) >= 0;
    EXPECT_TRUE(Watched);
    FThread = std::thread([this, Next = std::move(Next)] {
      pollfd Read{FWatch, POLLIN, 0};
      // Never later than a test may take: a program that never reads is a fault the test sees.
      if (::poll(&Read, 1, 10000) == 1) Next();
    });
  }
  ~TProgramMakingItsLockFile() {
    FThread.join();
    ::close(FWatch);
  }
  TProgramMakingItsLockFile(const TProgramMakingItsLockFile&) = delete;
  TProgramMakingItsLockFile& operator=(const TProgramMakingItsLockFile&) = delete;

 private:
  int FWatch = -1;
  std::thread FThread;
};

TEST_F(DeviceLockFileOnAPort, AnEmptyLockFileIsWaitedForAndThePidItGetsKeepsThePort) {
  TChildProcess Winner("/bin/sleep", {"600"});
  {
    const TProgramMakingItsLockFile Racer(LockFile(), [&] { std::ofstream(LockFile()) << LockFileText(Winner.Pid()); });
    EXPECT_FALSE(Driver.OpenPort()) << "the port was taken alongside the program that made the file";
  }
  EXPECT_EQ(Contents(LockFile()), LockFileText(Winner.Pid()));
  std::filesystem::remove(LockFile());
}

TEST_F(DeviceLockFileOnAPort, AnEmptyLockFileItsMakerRemovesLeavesThePortToUsWithAFileOfOurs) {
  {
    const TProgramMakingItsLockFile Loser(LockFile(), [&] { std::filesystem::remove(LockFile()); });
    ASSERT_TRUE(Driver.OpenPort());
  }
  EXPECT_EQ(Contents(LockFile()), LockFileText(::getpid())) << "the port is ours without a lock file";
  Driver.ClosePort();
  EXPECT_FALSE(Exists(LockFile()));
}

TEST_F(DeviceLockFileOnAPort, WithoutALockFolderThePortIsUsedWithoutAFile) {
  std::filesystem::remove(Home.LockFolder());
  ASSERT_TRUE(Driver.OpenPort());
  EXPECT_FALSE(Exists(Home.LockFolder()));
}

// Root writes any folder, so an ordinary user shows the folder it may not write.
TEST(DeviceLockFile, WithoutTheRightToWriteTheLockFolderThePortIsUsedWithoutAFile) {
  const std::string Answer = RunAsOrdinaryUser([] {
    TTemporaryConfigHome Home;
    TPseudoTerminal Pty;
    Home.MapPort(kPort, Pty.SlavePath());
    ::chmod(Home.LockFolder().c_str(), 0555);
    TDispenser Driver;
    Driver.FPortNumber = kPort;
    const bool Opened = Driver.OpenPort();
    const bool Made = Exists(DeviceLockFilePath(Home.LockFolder(), Pty.SlavePath()));
    return std::string(Opened ? "opened" : "refused") + (Made ? " with a file" : " without a file");
  });
  EXPECT_EQ(Answer, "opened without a file");
}

// The machine's own lock folder, as terminal programs use it; skipped where
// this user may not write it. Every file it makes is removed again.
TEST(DeviceLockFile, TheMachinesLockFolderIsHonouredAndLeftClean) {
  TTemporaryConfigHome Home;
  ::unsetenv("KESMAR_TEST_LOCK_FOLDER");  // restored when Home goes
  if (DeviceLockFolder() != "/run/lock" || ::access("/run/lock", W_OK) != 0)
    GTEST_SKIP() << "this user may not write /run/lock";
  // A lock file another user left for a terminal number is not ours to
  // remove: the terminals held open meanwhile make each next number a new one.
  std::vector<std::unique_ptr<TPseudoTerminal>> Terminals;
  std::string LockFile;
  do {
    Terminals.push_back(std::make_unique<TPseudoTerminal>());
    LockFile = DeviceLockFilePath("/run/lock", Terminals.back()->SlavePath());
  } while (Exists(LockFile) && Terminals.size() < 64);
  if (Exists(LockFile)) GTEST_SKIP() << "every terminal tried has a lock file of the machine's, such as " << LockFile;
  const TPseudoTerminal& Pty = *Terminals.back();
  Home.MapPort(kPort, Pty.SlavePath());
  TDispenser Driver;
  Driver.FPortNumber = kPort;
  {
    const TLockFileKeeper Keeper(LockFile);
    EXPECT_FALSE(Driver.OpenPort());
    EXPECT_EQ(DiagnosePort(kPort).Holder, "sleep (pid " + std::to_string(Keeper.Pid()) + ")");
  }
  EXPECT_FALSE(Exists(LockFile));
  ASSERT_TRUE(Driver.OpenPort());
  EXPECT_EQ(Contents(LockFile), LockFileText(::getpid()));
  Driver.ClosePort();
  EXPECT_FALSE(Exists(LockFile));
}

}  // namespace
