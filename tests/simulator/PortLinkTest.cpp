// Publishing a port in the port map: what may be replaced, what is refused,
// and what is removed at the end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "PortLink.h"
#include "TemporaryConfigHome.h"

namespace {

// What the entry holds before the simulator publishes its device.
enum class TEntry { None, OwnLink, StalePseudoTerminal, LiveDevice, UnpluggedAdapter, RegularFile };

struct TLinkCase {
  const char* Name;
  TEntry Entry;
  bool Published;
};

const std::string kDevice = "/dev/pts/4242";  // made up: the link only names it

std::string Target(const std::string& Path) {
  char Buffer[256];
  const ssize_t Length = ::readlink(Path.c_str(), Buffer, sizeof Buffer);
  return Length < 0 ? std::string() : std::string(Buffer, static_cast<size_t>(Length));
}

class PortLinkEntry : public testing::TestWithParam<TLinkCase> {
 protected:
  TTemporaryConfigHome Home;
  std::string Path = Home.PortsDirectory() + "/com2";
};

TEST_P(PortLinkEntry, ReplacesOnlyWhatIsItsOwnOrStale) {
  const TLinkCase& Case = GetParam();
  switch (Case.Entry) {
    case TEntry::None: break;
    case TEntry::OwnLink: Home.MapPort(2, kDevice); break;
    case TEntry::StalePseudoTerminal: Home.MapPort(2, "/dev/pts/4243"); break;
    case TEntry::LiveDevice: Home.MapPort(2, "/dev/null"); break;
    case TEntry::UnpluggedAdapter: Home.MapPort(2, "/dev/serial/by-id/usb-gone-if00-port0"); break;
    case TEntry::RegularFile: std::ofstream(Path) << "mine\n"; break;
  }
  const std::string Before = Target(Path);
  if (!Case.Published) {
    EXPECT_THROW(TPortLink(Path, kDevice), TPortLinkError);
    EXPECT_EQ(Target(Path), Before) << "left as it was";
    return;
  }
  {
    TPortLink Link(Path, kDevice);
    EXPECT_EQ(Target(Path), kDevice);
  }
  struct stat Status {};
  EXPECT_NE(::lstat(Path.c_str(), &Status), 0) << "removed at the end";
}

const TLinkCase kLinkCases[] = {
    {"NothingThere", TEntry::None, true},
    {"OwnLink", TEntry::OwnLink, true},
    {"StalePseudoTerminal", TEntry::StalePseudoTerminal, true},
    {"LinkToALiveDevice", TEntry::LiveDevice, false},
    {"UserMappedAdapterUnplugged", TEntry::UnpluggedAdapter, false},
    {"RegularFile", TEntry::RegularFile, false},
};

INSTANTIATE_TEST_SUITE_P(Simulator, PortLinkEntry, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<TLinkCase>& Info) { return Info.param.Name; });

TEST(PortLink, LeavesALinkThatIsNoLongerItsOwn) {
  TTemporaryConfigHome Home;
  const std::string Path = Home.PortsDirectory() + "/com5";
  {
    TPortLink Link(Path, kDevice);
    ::unlink(Path.c_str());
    Home.MapPort(5, "/dev/null");
  }
  EXPECT_EQ(Target(Path), "/dev/null");
}

TEST(PortLink, MakesTheMapDirectory) {
  TTemporaryConfigHome Home;
  const std::string Path = Home.Root() + "/fresh/tovrin-kesmar/ports/com2";
  TPortLink Link(Path, kDevice);
  EXPECT_EQ(Target(Path), kDevice);
}

}  // namespace
