// Walking a path as given: every folder it passes through and every link on
// it, including the folders that links lead through, must be this user's
// alone; what it finally leads to is not judged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PrivatePath.h"
#include "TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own with exactly Mode, whatever the umask.
fs::path Folder(const fs::path& Path, mode_t Mode) {
  fs::create_directories(Path);
  ::chmod(Path.c_str(), Mode);
  return Path;
}

struct TWalkCase {
  const char* Name;
  // Builds the tree under Root and gives the path to walk.
  fs::path (*Arrange)(const fs::path& Root);
  const char* Doubt;  // the end of the doubt's clause; empty: no doubt
  bool Leads;         // the walk finds something at the end
};

const TWalkCase kWalkCases[] = {
    {"OwnFoldersAndARelativeLink",
     [](const fs::path& Root) {
       Folder(Root / "own" / "ports", 0700);
       fs::create_symlink("own", Root / "config");
       return Root / "config" / "ports";
     },
     "", true},
    // The user's XDG_CONFIG_HOME is a link in a shared folder: the link's
    // target is private, but anyone may replace the link.
    {"LinkInAFolderOthersMayWrite",
     [](const fs::path& Root) {
       Folder(Root / "own" / "ports", 0700);
       fs::create_symlink(Root / "own", Folder(Root / "shared", 0777) / "config");
       return Root / "shared" / "config" / "ports";
     },
     "/shared (mode 777); make it yours alone with: chmod go-w ", false},
    // /tmp-style: others may add entries there but not replace ours.
    {"LinkInAStickyFolder",
     [](const fs::path& Root) {
       Folder(Root / "own" / "ports", 0700);
       fs::create_symlink(Root / "own", Folder(Root / "sticky", 01777) / "config");
       return Root / "sticky" / "config" / "ports";
     },
     "", true},
    // A map entry whose link leads through a shared folder to the device.
    {"LinkLeadsThroughAFolderOthersMayWrite",
     [](const fs::path& Root) {
       std::ofstream(Folder(Root / "shared", 0777) / "ttyV0").put('x');
       fs::create_symlink(Root / "shared" / "ttyV0", Folder(Root / "own", 0700) / "com5");
       return Root / "own" / "com5";
     },
     "/shared (mode 777)", false},
    // ".." after a link goes up from where the link led, as the kernel
    // does, not back to the folder that holds the link.
    {"ParentOfWhereALinkLed",
     [](const fs::path& Root) {
       Folder(Root / "shared" / "inner", 0700);
       ::chmod((Root / "shared").c_str(), 0777);
       fs::create_symlink("../shared/inner", Folder(Root / "own", 0700) / "link");
       return Root / "own" / "link" / "..";
     },
     "/shared (mode 777)", false},
    {"FolderItsGroupMayWrite", [](const fs::path& Root) { return Folder(Root / "group", 0770); }, "/group (mode 770)",
     false},
    // Only this user could make what is missing in a folder of theirs.
    {"MissingInAnOwnFolder", [](const fs::path& Root) { return Folder(Root / "own", 0700) / "gone" / "com5"; }, "",
     false},
    {"MissingInAFolderOthersMayWrite", [](const fs::path& Root) { return Folder(Root / "shared", 0777) / "gone"; },
     "/shared (mode 777)", false},
    // ".." after a missing name leaves the folder it would be made in, as
    // making the folders on the way does: the path ends in the shared one.
    {"ParentsOfAMissingFolderLeadIntoOneOthersMayWrite",
     [](const fs::path& Root) {
       Folder(Root / "shared", 0777);
       return Folder(Root / "own", 0700) / "gone" / ".." / ".." / "shared" / "journal";
     },
     "/shared (mode 777)", false},
    {"ParentOfAMissingFolderBackInAnOwnFolder",
     [](const fs::path& Root) { return Folder(Root / "own", 0700) / "gone" / "deeper" / ".." / ".." / "com5"; }, "",
     false},
    {"LinkLoop",
     [](const fs::path& Root) {
       fs::create_symlink("loop", Root / "loop");
       return Root / "loop";
     },
     "/loop: Too many levels of symbolic links", false},
    // A device belongs to whoever the system gives it to.
    {"DeviceOfTheSystem", [](const fs::path&) { return fs::path("/dev/null"); }, "", true},
};

// Printed by its name: the row's padding bytes hold nothing to show.
void PrintTo(const TWalkCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PrivatePathWalk : public testing::TestWithParam<TWalkCase> {};

TEST_P(PrivatePathWalk, JudgesEveryFolderAndLinkOnTheWay) {
  const TWalkCase& Case = GetParam();
  TTemporaryFolder Temporary;
  const fs::path Path = Case.Arrange(Temporary.Path());
  const TPathWalk Walk = WalkPrivatePath(Path.string());
  if (*Case.Doubt == '\0') {
    EXPECT_FALSE(Walk.Doubt) << Walk.Doubt.Clause;
  } else {
    EXPECT_TRUE(Walk.Doubt);
    EXPECT_NE(Walk.Doubt.Clause.find(Case.Doubt), std::string::npos) << Walk.Doubt.Clause;
  }
  EXPECT_EQ(Walk.Leads.has_value(), Case.Leads);
}

INSTANTIATE_TEST_SUITE_P(Trees, PrivatePathWalk, testing::ValuesIn(kWalkCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PrivatePath, WalkLeadsToWhatThePathOpens) {
  TTemporaryFolder Temporary;
  fs::create_symlink("/dev/null", Temporary.Path() / "com5");
  const TPathWalk Walk = WalkPrivatePath((Temporary.Path() / "com5").string());
  struct stat Device {};
  ASSERT_EQ(::stat("/dev/null", &Device), 0);
  ASSERT_TRUE(Walk.Leads);
  EXPECT_EQ(Walk.Leads->st_ino, Device.st_ino);
  EXPECT_EQ(Walk.Leads->st_rdev, Device.st_rdev);
}

// Whoever owns a link in a sticky folder may point it elsewhere.
TEST(PrivatePath, LinkOfAnotherUserInAStickyFolderIsDoubted) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  TTemporaryFolder Temporary;
  const fs::path Link = Folder(Temporary.Path() / "sticky", 01777) / "ttyV0";
  fs::create_symlink("/dev/null", Link);
  ASSERT_EQ(::lchown(Link.c_str(), 65534, 65534), 0);
  const TPathWalk Walk = WalkPrivatePath(Link.string());
  EXPECT_EQ(Walk.Doubt.Kind, TPathDoubt::TKind::Foreign);
  EXPECT_EQ(Walk.Doubt.Clause, "the link " + Link.string() + " belongs to nobody");
}

}  // namespace
