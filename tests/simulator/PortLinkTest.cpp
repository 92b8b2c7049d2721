// Publishing a port in the port map: what may be replaced, what is refused,
// what is removed at the end, and a map folder that is this user's alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "ComPortLock.h"
#include "EndedProcess.h"
#include "FileFacts.h"
#include "PortLink.h"
#include "PseudoTerminal.h"
#include "TemporaryConfigHome.h"

namespace {

namespace fs = std::filesystem;

// What the entry holds before the simulator publishes its device.
enum class TEntry {
  None,
  // A link that already names the device to be published, with no lock file beside it.
  OwnLink,
  StalePseudoTerminalGone,
  StalePseudoTerminalReused,
  UsersOwnPseudoTerminal,
  LeftoverLockFileOfAnotherLink,
  EmptyLeftoverLockFile,
  LeftoverLockFileBesideALinkToAnAdapter,
  RunningSimulator,
  LiveDevice,
  // The link leads nowhere, like that of a vanished pseudo-terminal, yet it is refused: its name
  // is an adapter's, so the user may plug it in again.
  UnpluggedAdapter,
  LinkToRegularFile,
  RegularFile,
  Folder,
};

struct TLinkCase {
  const char* Name;
  TEntry Entry;
  const char* Refusal;  // a phrase of the refusal; null: published
};

const std::string kDevice = "/dev/pts/4242";  // made up: the link only names it

// Gives an empty string where there is no link to read, so that the comparison before and after
// also works for files and folders.
std::string Target(const std::string& Path) { return LinkTarget(Path).value_or(""); }

// Looks at the link itself. The devices named here are made up, and a check that followed the link
// would call a published entry missing.
bool Exists(const std::string& Path) { return std::filesystem::exists(std::filesystem::symlink_status(Path)); }

// The whole text of the file at Path; nullopt when there is none.
std::optional<std::string> FileText(const std::string& Path) {
  std::ifstream File(Path);
  if (!File) return std::nullopt;
  // An empty file gives an empty string, not nullopt, so a lock file that a refused publisher left
  // behind empty is told apart from none.
  return std::string(std::istreambuf_iterator<char>(File), {});
}

class PortLinkEntry : public testing::TestWithParam<TLinkCase> {
 protected:
  // What a simulator killed outright leaves: its link to Device, and the
  // lock file that names its pid and Device.
  void LeaveKilledSimulatorsLink(const std::string& Device) {
    // The record is the pid, a space and the device. The pid belongs to an ended process and
    // nobody holds the lock, which is what sets this apart from a running simulator.
    std::ofstream(ComPortLockPath(Path)) << PidOfAnEndedProcess() << " " << Device << "\n";
    fs::create_symlink(Device, Path);
  }

  TTemporaryConfigHome Home;
  std::string Path = Home.PortsDirectory() + "/com2";
  TPseudoTerminal OtherProgramsTerminal;
  // A member, so that the lock taken inside the switch is still held when the publisher tries the
  // entry.
  TComPortLock RunningSimulator;
};

TEST_P(PortLinkEntry, ReplacesOnlyWhatIsItsOwnOrStale) {
  const TLinkCase& Case = GetParam();
  switch (Case.Entry) {
    case TEntry::None: break;
    case TEntry::OwnLink: fs::create_symlink(kDevice, Path); break;
    case TEntry::StalePseudoTerminalGone: LeaveKilledSimulatorsLink("/dev/pts/4243"); break;
    // A killed simulator's number, given since to another program's terminal.
    case TEntry::StalePseudoTerminalReused: LeaveKilledSimulatorsLink(OtherProgramsTerminal.SlavePath()); break;
    // A socat pair the user linked by hand.
    case TEntry::UsersOwnPseudoTerminal: fs::create_symlink(OtherProgramsTerminal.SlavePath(), Path); break;
    // A simulator killed after placing its link and before its record: the
    // record is its predecessor's, or none.
    case TEntry::LeftoverLockFileOfAnotherLink:
      LeaveKilledSimulatorsLink("/dev/pts/4243");
      ::unlink(Path.c_str());
      // The record names /dev/pts/4243 and the link another terminal. UsersOwnPseudoTerminal has
      // the same link without a lock file, and that one is refused.
      fs::create_symlink(OtherProgramsTerminal.SlavePath(), Path);
      break;
    case TEntry::EmptyLeftoverLockFile:
      std::ofstream(ComPortLockPath(Path)).flush();
      fs::create_symlink(OtherProgramsTerminal.SlavePath(), Path);
      break;
    // An adapter the user mapped where a simulator was killed once.
    case TEntry::LeftoverLockFileBesideALinkToAnAdapter:
      LeaveKilledSimulatorsLink("/dev/pts/4243");
      ::unlink(Path.c_str());
      // /dev/null stands for the adapter: it is present on the machine and is no pseudo-terminal,
      // so the lock file beside it does not make the link stale.
      fs::create_symlink("/dev/null", Path);
      break;
    case TEntry::RunningSimulator:
      // The test process itself plays the other simulator: it takes the lock, places the link and
      // then records the device.
      RunningSimulator = TComPortLock::Take(Path);
      ASSERT_TRUE(RunningSimulator.IsHeld()) << RunningSimulator.Failure();
      fs::create_symlink("/dev/pts/4243", Path);
      ASSERT_TRUE(RunningSimulator.Record("/dev/pts/4243")) << RunningSimulator.Failure();
      break;
    case TEntry::LiveDevice: fs::create_symlink("/dev/null", Path); break;
    case TEntry::UnpluggedAdapter: fs::create_symlink("/dev/serial/by-id/usb-gone-if00-port0", Path); break;
    case TEntry::LinkToRegularFile:
      std::ofstream(Home.Root() + "/notes") << "mine\n";
      fs::create_symlink(Home.Root() + "/notes", Path);
      break;
    case TEntry::RegularFile: std::ofstream(Path) << "mine\n"; break;
    case TEntry::Folder: fs::create_directory(Path); break;
  }
  // Taken after the entry is set up and before publishing, so a refusal is measured against
  // exactly what it found.
  const std::string Before = Target(Path);
  const std::optional<std::string> RecordBefore = FileText(ComPortLockPath(Path));
  if (Case.Refusal) {
    try {
      // The constructor publishes and reports a refusal by throwing, so the next line is reached
      // only when it wrongly succeeded.
      TPortLink Link(Path, kDevice);
      ADD_FAILURE() << "published over what was there";
    } catch (const TPortLinkError& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Refusal), std::string::npos) << Error.what();
    }
    EXPECT_EQ(Target(Path), Before) << "left as it was";
    EXPECT_EQ(FileText(ComPortLockPath(Path)), RecordBefore) << "the lock file as it was, or none";
    // The name with .new is where a link is made aside before it replaces an old one; a refusal
    // must not leave it.
    EXPECT_FALSE(Exists(Path + ".new"));
    return;
  }
  {
    // The inner scope matters: the destructor takes the link and the lock file away at its closing
    // brace, and the checks after it rely on that.
    TPortLink Link(Path, kDevice);
    EXPECT_EQ(Target(Path), kDevice);
    const TComPortLockState Lock = LookAtComPortLock(Path);
    EXPECT_EQ(Lock.Holder, std::optional<pid_t>(::getpid()));
    // Stops the test here when there is no record, since the next two lines dereference it.
    ASSERT_TRUE(Lock.Record);
    EXPECT_EQ(Lock.Record->Pid, ::getpid());
    EXPECT_EQ(Lock.Record->Device, kDevice);
  }
  EXPECT_FALSE(Exists(Path)) << "removed at the end";
  EXPECT_FALSE(Exists(ComPortLockPath(Path))) << "its lock file too";
  EXPECT_FALSE(Exists(Path + ".new"));
}

// Printed by its name: the row's padding bytes hold nothing to show.
void PrintTo(const TLinkCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Rows that share a target show what decides. Four link to another program's terminal, and only
// the one without a lock file is refused. Two link to /dev/pts/4243: the killed simulator's is
// replaced, the running one's is refused.
const TLinkCase kLinkCases[] = {
    {"NothingThere", TEntry::None, nullptr},
    {"OwnLink", TEntry::OwnLink, nullptr},
    {"StalePseudoTerminalGone", TEntry::StalePseudoTerminalGone, nullptr},
    {"StalePseudoTerminalReused", TEntry::StalePseudoTerminalReused, nullptr},
    {"UsersOwnPseudoTerminal", TEntry::UsersOwnPseudoTerminal, ", a device someone mapped there"},
    {"LeftoverLockFileOfAnotherLink", TEntry::LeftoverLockFileOfAnotherLink, nullptr},
    {"EmptyLeftoverLockFile", TEntry::EmptyLeftoverLockFile, nullptr},
    {"LeftoverLockFileBesideALinkToAnAdapter", TEntry::LeftoverLockFileBesideALinkToAnAdapter,
     "points to /dev/null, a device someone mapped there"},
    {"RunningSimulator", TEntry::RunningSimulator, "which is still running; choose another --com"},
    {"LinkToALiveDevice", TEntry::LiveDevice, "points to /dev/null, a device someone mapped there"},
    {"UserMappedAdapterUnplugged", TEntry::UnpluggedAdapter, "usb-gone-if00-port0, which someone mapped there"},
    {"LinkToARegularFile", TEntry::LinkToRegularFile, "/notes, a regular file someone mapped there"},
    {"RegularFile", TEntry::RegularFile, "com2 is a regular file, not a link"},
    {"Folder", TEntry::Folder, "com2 is a folder, not a link"},
};

INSTANTIATE_TEST_SUITE_P(Simulator, PortLinkEntry, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<TLinkCase>& Info) { return Info.param.Name; });

TEST(PortLink, LeavesALinkThatIsNoLongerItsOwn) {
  TTemporaryConfigHome Home;
  const std::string Path = Home.PortsDirectory() + "/com5";
  {
    TPortLink Link(Path, kDevice);
    ::unlink(Path.c_str());
    // Swaps the link while the publisher is alive; its destructor has to notice that the entry no
    // longer names its device and leave it.
    fs::create_symlink("/dev/null", Path);
  }
  EXPECT_EQ(Target(Path), "/dev/null");
}

// Under any umask, the folders it makes are its user's alone.
class PortLinkUmask : public testing::TestWithParam<mode_t> {};

TEST_P(PortLinkUmask, MakesTheMapFoldersForItsUserAlone) {
  TTemporaryConfigHome Home;
  // The umask belongs to the whole process, so it is changed only after the temporary home is made
  // and put back before the folders are checked.
  const mode_t Saved = ::umask(GetParam());
  {
    // Nothing below the root exists yet from /fresh on, so the publisher has to make all three
    // folders itself.
    const std::string Path = Home.Root() + "/fresh/tovrin-kesmar/ports/com2";
    TPortLink Link(Path, kDevice);
    EXPECT_EQ(Target(Path), kDevice);
  }
  ::umask(Saved);
  for (const char* Folder : {"/fresh", "/fresh/tovrin-kesmar", "/fresh/tovrin-kesmar/ports"}) {
    struct stat Status {};
    ASSERT_EQ(::stat((Home.Root() + Folder).c_str(), &Status), 0);
    // The mask keeps the set-id and sticky bits in the comparison as well, so the mode must be
    // 0700 exactly, even under umask 0000.
    EXPECT_EQ(Status.st_mode & 07777, 0700u) << Folder;
  }
}

INSTANTIATE_TEST_SUITE_P(Umasks, PortLinkUmask, testing::Values(0000, 0002, 0022, 0077),
                         [](const testing::TestParamInfo<mode_t>& Info) {
                           // Writes the mask in octal, one digit for each three bits: 0022 is 18,
                           // which gives 0, 2 and 2, and the name Umask0022.
                           return "Umask0" + std::to_string(Info.param >> 6) + std::to_string((Info.param >> 3) & 7) +
                                  std::to_string(Info.param & 7);
                         });

TEST(PortLink, RefusesAMapFolderOthersMayWrite) {
  TTemporaryConfigHome Home;
  const std::string Folder = Home.PortsDirectory();
  // Write permission for the group alone is enough for the refusal; the message shows the mode in
  // octal, as 770.
  ASSERT_EQ(::chmod(Folder.c_str(), 0770), 0);
  try {
    TPortLink Link(Folder + "/com2", kDevice);
    ADD_FAILURE() << "published into a folder others may write";
  } catch (const TPortLinkError& Error) {
    EXPECT_NE(std::string(Error.what()).find("other users may change the folder " + Folder + " (mode 770)"),
              std::string::npos)
        << Error.what();
  }
  EXPECT_FALSE(Exists(Folder + "/com2"));
}

}  // namespace
