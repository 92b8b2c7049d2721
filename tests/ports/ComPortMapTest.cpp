// How "ComN:" names become devices: the name itself, the map directory from
// the environment, and the choice between a map entry and the fallback.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ComPortLock.h"
#include "ComPortMap.h"
#include "EndedProcess.h"
#include "OrdinaryUser.h"
#include "PseudoTerminal.h"
#include "TemporaryConfigHome.h"

namespace {

struct TNameCase {
  const char* Name;
  const char* DeviceName;
  int PortNumber;  // 0: the name is refused
};

// The whole text must match, from the prefix to the colon. A leading zero is refused, so "Com02:"
// is not a second name for port 2, and the range ends at 255.
const TNameCase kNameCases[] = {
    {"First", "Com1:", 1},
    {"ConsoleDefault", "Com2:", 2},
    {"TwoDigits", "Com12:", 12},
    {"Highest", "Com255:", 255},
    {"Zero", "Com0:", 0},
    {"AboveByte", "Com256:", 0},
    {"FourDigits", "Com1000:", 0},
    {"NoColon", "Com2", 0},
    {"NoNumber", "Com:", 0},
    {"LeadingZero", "Com02:", 0},
    {"Negative", "Com-1:", 0},
    {"TrailingText", "Com2:x", 0},
    {"OtherPrefix", "Tty2:", 0},
    {"DevicePath", "/dev/ttyS1", 0},
    {"Empty", "", 0},
};

class ComPortNameTest : public testing::TestWithParam<TNameCase> {};

TEST_P(ComPortNameTest, ParsesPortNumber) {
  const TNameCase& Case = GetParam();
  // No valid name gives 0, so 0 stands for a refused name.
  EXPECT_EQ(ParseComPortName(Case.DeviceName).value_or(0), Case.PortNumber);
}

INSTANTIATE_TEST_SUITE_P(Names, ComPortNameTest, testing::ValuesIn(kNameCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A null pointer is a variable that is not set, as getenv reports it; an empty string is one that
// is set to nothing. Both must lead to the same choice.
struct TDirectoryCase {
  const char* Name;
  const char* XdgConfigHome;
  const char* Home;
  const char* Directory;
};

// XDG_CONFIG_HOME is used as it stands, while HOME gets "/.config" added first. An empty Directory
// means that there is no map at all.
const TDirectoryCase kDirectoryCases[] = {
    {"XdgConfigHomeWins", "/x", "/home/tech", "/x/tovrin-kesmar/ports"},
    {"HomeWhenXdgUnset", nullptr, "/home/tech", "/home/tech/.config/tovrin-kesmar/ports"},
    {"HomeWhenXdgEmpty", "", "/home/tech", "/home/tech/.config/tovrin-kesmar/ports"},
    {"NoMapWithoutEither", nullptr, nullptr, ""},
    {"NoMapWhenBothEmpty", "", "", ""},
};

class ComPortMapDirectoryTest : public testing::TestWithParam<TDirectoryCase> {};

TEST_P(ComPortMapDirectoryTest, FromEnvironmentValues) {
  const TDirectoryCase& Case = GetParam();
  // This form takes the two values as arguments, so the rows leave the environment of the test
  // process alone.
  EXPECT_EQ(ComPortMapDirectory(Case.XdgConfigHome, Case.Home), Case.Directory);
}

INSTANTIATE_TEST_SUITE_P(Environments, ComPortMapDirectoryTest, testing::ValuesIn(kDirectoryCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ComPortMap, EntryIsNamedInDecimal) {
  EXPECT_EQ(ComPortMapEntry("/m", 7), "/m/com7");
  EXPECT_EQ(ComPortMapEntry("/m", 255), "/m/com255");
}

TEST(ComPortMap, UnmappedPortFallsBackToTtyS) {
  // The test makes nothing at this path, so the lookup finds no entry there.
  const std::string Empty = std::filesystem::temp_directory_path() / "kesmar-no-such-map";
  // Ports count from 1 and the ttyS devices from 0, so port N falls back to ttyS(N-1): 255 gives
  // /dev/ttyS254.
  EXPECT_EQ(ResolveComPort(1, Empty).Path, "/dev/ttyS0");
  EXPECT_EQ(ResolveComPort(2, Empty).Path, "/dev/ttyS1");
  EXPECT_EQ(ResolveComPort(255, Empty).Path, "/dev/ttyS254");
  // An empty directory name stands for no map and must give the fallback too.
  EXPECT_EQ(ResolveComPort(3, "").Path, "/dev/ttyS2");
}

TEST(ComPortMap, EntryWinsEvenWhenItsDeviceIsGone) {
  TTemporaryConfigHome Home;
  // The link's target doesn't exist. A lookup that followed the link would see no entry and fall
  // back to /dev/ttyS4, which is a different device from the one the user chose.
  const std::string Dangling = Home.MapPort(5, Home.Root() + "/unplugged-adapter");
  // Without a directory argument the map is found through the environment, so Home must be alive
  // during the call.
  EXPECT_EQ(ResolveComPort(5).Path, Dangling);
  // Other ports keep their fallback.
  EXPECT_EQ(ResolveComPort(6).Path, "/dev/ttyS5");
}

TEST(ComPortMap, EntryMayBeTheDeviceItself) {
  TTemporaryConfigHome Home;
  const std::string Entry = ComPortMapEntry(Home.PortsDirectory(), 9);
  // A regular file takes the place of a device node: the entry need not be a symbolic link to be
  // chosen.
  std::ofstream(Entry).put('x');
  EXPECT_EQ(ResolveComPort(9).Path, Entry);
}

TEST(ComPortMap, HomeConfigWhenXdgConfigHomeUnset) {
  TTemporaryConfigHome Home(TTemporaryConfigHome::TVia::Home);
  EXPECT_EQ(ComPortMapDirectory(), Home.Root() + "/.config/tovrin-kesmar/ports");
  const std::string Link = Home.MapPort(4, "/dev/null");
  EXPECT_EQ(ResolveComPort(4).Path, Link);
}

// What the map holds for port 5 (and around it) before it is resolved.
enum class TMapState {
  PublishedByLiveHolder,
  UserLinkToAPseudoTerminal,
  UserLinkThroughALinkOfItsOwn,
  UserLinkThroughAStickyFolder,
  UserLinkThroughAFolderOthersMayWrite,
  UserLinkToAPseudoTerminalThatIsGone,
  StaleLinkNumberReused,
  StaleLinkDeviceGone,
  LeftoverLockFileOfAnotherLink,
  EmptyLockFileNoOneHolds,
  LockHeldForAnotherTerminal,
  LockHeldBeforeItsHolderWroteItsName,
  UserLinkToAnAdapter,
  MapFolderOthersMayWrite,
  FolderAboveOthersMayWrite,
  EntryOthersMayWrite,
};

// State picks what Arrange lays down, and Refusal is what resolving port 5 must then say.
struct TRouteCase {
  const char* Name;
  TMapState State;
  const char* Refusal;  // a phrase of the refusal; empty: followed
};

// Ends just before the lock file's path, which differs from run to run. The whole sentence is
// checked in StaleLinkRefusalNamesTheLockFileAndWhatItSays.
const char kStale[] = "is a stale link of a virtual dispenser that is no longer running: its lock file ";
const char kBeingPublished[] = ": the port is being published anew; try again in a moment";

// Printed by its name: the row's padding bytes hold nothing to show.
void PrintTo(const TRouteCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Staleness is judged by the lock file and not by the device: a link to a terminal that is gone is
// followed when no lock file lies beside it, and refused when one does that nobody holds.
const TRouteCase kRouteCases[] = {
    {"PublishedByLiveHolder", TMapState::PublishedByLiveHolder, ""},
    // A socat pair or an emulator of the user's own: no lock file beside it.
    {"UserLinkToAPseudoTerminal", TMapState::UserLinkToAPseudoTerminal, ""},
    {"UserLinkThroughALinkOfItsOwn", TMapState::UserLinkThroughALinkOfItsOwn, ""},
    {"UserLinkThroughAStickyFolder", TMapState::UserLinkThroughAStickyFolder, ""},
    // Whoever may write that folder decides where the port leads.
    {"UserLinkThroughAFolderOthersMayWrite", TMapState::UserLinkThroughAFolderOthersMayWrite,
     "/shared (mode 777); make it yours alone with: chmod go-w "},
    {"UserLinkToAPseudoTerminalThatIsGone", TMapState::UserLinkToAPseudoTerminalThatIsGone, ""},
    {"StaleLinkNumberReused", TMapState::StaleLinkNumberReused, kStale},
    {"StaleLinkDeviceGone", TMapState::StaleLinkDeviceGone, kStale},
    // A killed publisher may leave a record of the link before it, or none.
    {"LeftoverLockFileOfAnotherLink", TMapState::LeftoverLockFileOfAnotherLink, kStale},
    {"EmptyLockFileNoOneHolds", TMapState::EmptyLockFileNoOneHolds, kStale},
    {"LockHeldForAnotherTerminal", TMapState::LockHeldForAnotherTerminal, kBeingPublished},
    {"LockHeldBeforeItsHolderWroteItsName", TMapState::LockHeldBeforeItsHolderWroteItsName, kBeingPublished},
    {"UserLinkToAnAdapter", TMapState::UserLinkToAnAdapter, ""},
    {"MapFolderOthersMayWrite", TMapState::MapFolderOthersMayWrite, "other users may change the folder"},
    {"FolderAboveOthersMayWrite", TMapState::FolderAboveOthersMayWrite, "tovrin-kesmar (mode 777)"},
    {"EntryOthersMayWrite", TMapState::EntryOthersMayWrite, "other users may change the entry"},
};

class ComPortRoute : public testing::TestWithParam<TRouteCase> {
 protected:
  // The lock file a virtual dispenser killed outright leaves: its pid, which
  // no process has now, and the link's text.
  void LeaveLockFileOfAKilledDispenser(const std::string& Device) {
    // The temporary stream is closed at the end of this statement, so the record is on disk before
    // the port is resolved. Any earlier content of the file is replaced.
    std::ofstream(ComPortLockPath(Entry)) << PidOfAnEndedProcess() << " " << Device << "\n";
  }

  // Must run before ResolveComPort, and once per test: create_symlink throws if the entry is
  // already there. GoogleTest builds a new fixture for each row, so no row sees the state of
  // another.
  void Arrange(TMapState State) {
    namespace fs = std::filesystem;
    // A terminal that stays open as long as the fixture does, so links to it lead to a live
    // device.
    const std::string Terminal = Other.SlavePath();
    switch (State) {
      case TMapState::PublishedByLiveHolder: Home.MapPort(5, Terminal); break;
      case TMapState::UserLinkToAPseudoTerminal: fs::create_symlink(Terminal, Entry); break;
      // socat's link=/path option, and the map entry to that.
      case TMapState::UserLinkThroughALinkOfItsOwn:
        // Two hops: the entry leads to ttyV0, and ttyV0 to the terminal. The folder of the link in
        // the middle counts as well, which the shared folder's rows show.
        fs::create_symlink(Terminal, Home.Root() + "/ttyV0");
        fs::create_symlink(Home.Root() + "/ttyV0", Entry);
        break;
      // socat's link=/path in a /tmp-style folder, and in a shared one.
      case TMapState::UserLinkThroughAStickyFolder:
      case TMapState::UserLinkThroughAFolderOthersMayWrite: {
        const std::string Shared = Home.Root() + "/shared";
        // The mode is set by chmod afterwards because a new folder's mode is cut by the umask.
        // With the sticky bit of 01777, other users can't remove or rename a link they don't own;
        // with plain 0777 they could swap ttyV0 for a link of their own.
        fs::create_directory(Shared);
        ::chmod(Shared.c_str(), State == TMapState::UserLinkThroughAStickyFolder ? 01777 : 0777);
        fs::create_symlink(Terminal, Shared + "/ttyV0");
        fs::create_symlink(Shared + "/ttyV0", Entry);
        break;
      }
      // The same target as in StaleLinkDeviceGone, but without a lock file, so nothing marks the
      // link as a dispenser's leftover.
      case TMapState::UserLinkToAPseudoTerminalThatIsGone: fs::create_symlink("/dev/pts/4243", Entry); break;
      // A killed simulator's link, whose number went to another terminal.
      case TMapState::StaleLinkNumberReused:
        // The record and the link agree on the device, so only the missing holder tells that the
        // link is stale.
        LeaveLockFileOfAKilledDispenser(Terminal);
        fs::create_symlink(Terminal, Entry);
        break;
      case TMapState::StaleLinkDeviceGone:
        LeaveLockFileOfAKilledDispenser("/dev/pts/4243");
        fs::create_symlink("/dev/pts/4243", Entry);
        break;
      // Another live terminal beside a record of a dead pid and another device.
      case TMapState::LeftoverLockFileOfAnotherLink:
        LeaveLockFileOfAKilledDispenser("/dev/pts/4243");
        fs::create_symlink(Terminal, Entry);
        break;
      case TMapState::EmptyLockFileNoOneHolds:
        // Opening the stream creates the file, and nothing is written to it, so it names neither a
        // pid nor a device.
        std::ofstream(ComPortLockPath(Entry)).flush();
        fs::create_symlink(Terminal, Entry);
        break;
      // A new simulator holds the lock but has not yet replaced the old link.
      case TMapState::LockHeldForAnotherTerminal:
        // Kept in the fixture's member, so that the lock is still held after Arrange returns and
        // the port is resolved.
        Lock = TComPortLock::Take(Entry);
        // The record names a device other than the one the link leads to, which is how a port
        // looks between taking the lock and replacing the link.
        Lock.Record("/dev/pts/4243");
        fs::create_symlink(Terminal, Entry);
        break;
      case TMapState::LockHeldBeforeItsHolderWroteItsName:
        Lock = TComPortLock::Take(Entry);
        // The record now matches the link's device, but its pid is a dead process's and not the
        // holder's. A held lock and a matching device are therefore not enough to follow the link.
        LeaveLockFileOfAKilledDispenser(Terminal);
        fs::create_symlink(Terminal, Entry);
        break;
      // The target is missing and is no pseudo-terminal; the route is still followed, and finding
      // the device gone is left to whoever opens it.
      case TMapState::UserLinkToAnAdapter: Home.MapPort(5, Home.Root() + "/unplugged-adapter"); break;
      case TMapState::MapFolderOthersMayWrite:
        // The folder's mode then becomes 0770: write permission for the group alone is enough for
        // a refusal.
        Home.MapPort(5, Terminal);
        ::chmod(Home.PortsDirectory().c_str(), 0770);
        break;
      case TMapState::FolderAboveOthersMayWrite:
        // The folder opened to others is the one above the map. Whoever may write it can rename
        // the ports folder and put another in its place, however strict the map's own mode is.
        Home.MapPort(5, Terminal);
        ::chmod((Home.Root() + "/tovrin-kesmar").c_str(), 0777);
        break;
      case TMapState::EntryOthersMayWrite:
        // A regular file, because chmod follows a symbolic link and would change the target's mode
        // instead of the entry's. Mode 0664 lets the group write it.
        std::ofstream(Entry) << "x";
        ::chmod(Entry.c_str(), 0664);
        break;
    }
  }

  // Declared before Entry, whose initializer asks it for the ports folder; members are initialized
  // in the order of their declaration.
  TTemporaryConfigHome Home;
  TPseudoTerminal Other;
  std::string Entry = ComPortMapEntry(Home.PortsDirectory(), 5);
  // Declared last, so it is destroyed first, while the folder that Home provides is still there.
  TComPortLock Lock;
};

// A refused route still carries the entry's path and FromMap: a refusal never turns into the
// fallback /dev/ttyS4, which could be some other device.
TEST_P(ComPortRoute, FollowsOnlyWhatNoOneElseCouldHaveChanged) {
  const TRouteCase& Case = GetParam();
  Arrange(Case.State);
  const TComPortRoute Route = ResolveComPort(5);
  EXPECT_EQ(Route.Path, Entry);
  EXPECT_TRUE(Route.FromMap);
  // An empty phrase is found in any text, so the rows without a refusal need a comparison of their
  // own.
  if (*Case.Refusal == '\0')
    EXPECT_EQ(Route.Refusal, "");
  else
    EXPECT_NE(Route.Refusal.find(Case.Refusal), std::string::npos) << Route.Refusal;
}

INSTANTIATE_TEST_SUITE_P(MapStates, ComPortRoute, testing::ValuesIn(kRouteCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Exactly why: the lock file, what it names, and the link's device.
TEST(ComPortMap, StaleLinkRefusalNamesTheLockFileAndWhatItSays) {
  TTemporaryConfigHome Home;
  TPseudoTerminal Other;
  const std::string Entry = ComPortMapEntry(Home.PortsDirectory(), 5);
  const pid_t Gone = PidOfAnEndedProcess();
  // The same form as a real record, a pid, a blank and the device, so that the refusal can quote
  // both parts.
  std::ofstream(ComPortLockPath(Entry)) << Gone << " " << Other.SlavePath() << "\n";
  std::filesystem::create_symlink(Other.SlavePath(), Entry);
  // Compared whole, unlike the phrases in the table, so any change of the wording must be made
  // here too.
  EXPECT_EQ(ResolveComPort(5).Refusal,
            Entry + " is a stale link of a virtual dispenser that is no longer running: its lock file " + Entry +
                ".lock names pid " + std::to_string(Gone) + " and " + Other.SlavePath() +
                ", but no process holds it, and " + Other.SlavePath() +
                " may now be another program's terminal; start the virtual dispenser again, or remove the link and its "
                "lock file");
}

TEST(ComPortMap, LinkOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  TTemporaryConfigHome Home;
  const std::string Entry = Home.MapPort(5, "/dev/null");
  // lchown changes the link itself. chown would follow it and give the machine's /dev/null to
  // another user, as this part runs as root.
  ASSERT_EQ(::lchown(Entry.c_str(), 65534, 65534), 0);
  EXPECT_NE(ResolveComPort(5).Refusal.find("the entry " + Entry + " belongs to nobody"), std::string::npos);
}

TEST(ComPortMap, UnreadableLockFileIsRefusedNotPassedOver) {
  // Root may read a file whatever its mode, so mode 0 denies nothing unless the lookup runs as an
  // ordinary user.
  const std::string Refusal = RunAsOrdinaryUser([] {
    TTemporaryConfigHome Home;
    TPseudoTerminal Other;
    // MapPort also leaves a lock file beside the link to a terminal; its mode is then taken down
    // to 0.
    const std::string Entry = Home.MapPort(5, Other.SlavePath());
    ::chmod(ComPortLockPath(Entry).c_str(), 0);
    return ResolveComPort(5).Refusal;
  });
  EXPECT_NE(Refusal.find("com5.lock, the lock file beside "), std::string::npos) << Refusal;
  EXPECT_NE(Refusal.find(": Permission denied"), std::string::npos) << Refusal;
}

TEST(ComPortMap, UnreadableMapIsRefusedNotPassedOver) {
  const std::string Refusal = RunAsOrdinaryUser([] {
    TTemporaryConfigHome Home;
    Home.MapPort(5, "/dev/null");
    const std::string Ports = Home.PortsDirectory();
    ::chmod(Ports.c_str(), 0);
    // Resolved while the folder's mode is 0. The mode is put back before Home goes, since an
    // ordinary user can't empty a folder without rights to it.
    std::string Refusal = ResolveComPort(5).Refusal;
    ::chmod(Ports.c_str(), 0700);
    return Refusal;
  });
  // If the failed lookup were taken for a missing entry, port 5 would quietly become /dev/ttyS4.
  EXPECT_NE(Refusal.find("cannot look at"), std::string::npos) << Refusal;
}

}  // namespace
