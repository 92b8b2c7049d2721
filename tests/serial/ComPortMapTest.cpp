// How "ComN:" names become devices: the name itself, the map directory from
// the environment, and the choice between a map entry and the fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ComPortMap.h"
#include "TemporaryConfigHome.h"

namespace {

// Two tables drive the parsing of names and the choice of the map directory, each through a
// parameterised test that feeds one row at a time. The plain tests after them check the entry's
// file name and the final path. Some pass the map directory to ResolveComPort by hand; the others
// leave it out, so the path must come from the environment that TTemporaryConfigHome has set up
// beforehand.
struct TNameCase {
  const char* Name;
  const char* DeviceName;
  int PortNumber;  // 0: the name is refused
};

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

struct TDirectoryCase {
  const char* Name;
  // A null pointer stands for an unset variable and "" for one set to nothing; the rows expect
  // both to be passed over alike.
  const char* XdgConfigHome;
  const char* Home;
  // Empty when neither variable gives a base folder, which means there is no map.
  const char* Directory;
};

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
  EXPECT_EQ(ComPortMapDirectory(Case.XdgConfigHome, Case.Home), Case.Directory);
}

INSTANTIATE_TEST_SUITE_P(Environments, ComPortMapDirectoryTest, testing::ValuesIn(kDirectoryCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ComPortMap, EntryIsNamedInDecimal) {
  EXPECT_EQ(ComPortMapEntry("/m", 7), "/m/com7");
  EXPECT_EQ(ComPortMapEntry("/m", 255), "/m/com255");
}

// The fallback counts from zero, so port N becomes ttyS(N-1): 255 gives /dev/ttyS254. An absent
// map directory and an empty directory name both lead there.
TEST(ComPortMap, UnmappedPortFallsBackToTtyS) {
  const std::string Empty = std::filesystem::temp_directory_path() / "kesmar-no-such-map";
  EXPECT_EQ(ResolveComPort(1, Empty).Path, "/dev/ttyS0");
  EXPECT_EQ(ResolveComPort(2, Empty).Path, "/dev/ttyS1");
  EXPECT_EQ(ResolveComPort(255, Empty).Path, "/dev/ttyS254");
  EXPECT_EQ(ResolveComPort(3, "").Path, "/dev/ttyS2");
}

// The entry counts by being there, not by where its link leads. Port 5 must not slip to
// /dev/ttyS4, which could be a different device, while its adapter is unplugged.
TEST(ComPortMap, EntryWinsEvenWhenItsDeviceIsGone) {
  TTemporaryConfigHome Home;
  const std::string Dangling = Home.MapPort(5, Home.Root() + "/unplugged-adapter");
  EXPECT_EQ(ResolveComPort(5).Path, Dangling);
  // Other ports keep their fallback.
  EXPECT_EQ(ResolveComPort(6).Path, "/dev/ttyS5");
}

TEST(ComPortMap, EntryMayBeTheDeviceItself) {
  TTemporaryConfigHome Home;
  const std::string Entry = ComPortMapEntry(Home.PortsDirectory(), 9);
  // A plain file stands in for a device node: the entry's own path is the answer, with no link to
  // follow.
  std::ofstream(Entry).put('x');
  EXPECT_EQ(ResolveComPort(9).Path, Entry);
}

TEST(ComPortMap, HomeConfigWhenXdgConfigHomeUnset) {
  TTemporaryConfigHome Home(TTemporaryConfigHome::TVia::Home);
  EXPECT_EQ(ComPortMapDirectory(), Home.Root() + "/.config/tovrin-kesmar/ports");
  const std::string Link = Home.MapPort(4, "/dev/null");
  EXPECT_EQ(ResolveComPort(4).Path, Link);
}

}  // namespace
