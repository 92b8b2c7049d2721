// A file written whole or not at all, on a real file system: a new file, one
// replaced, one behind a link, and saves that fail before, during or after
// the writing, each leaving what was there as it was and nothing beside it.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "TemporaryFolder.h"
#include "WholeFile.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

void Put(const fs::path& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

std::vector<std::string> Names(const fs::path& Folder) {
  std::vector<std::string> Found;
  for (const fs::directory_entry& Entry : fs::directory_iterator(Folder)) Found.push_back(Entry.path().filename());
  std::sort(Found.begin(), Found.end());
  return Found;
}

class WholeFile : public testing::Test {
 protected:
  TTemporaryFolder Temporary;
  const fs::path Saved = Temporary.Path() / "saved log.txt";
};

TEST_F(WholeFile, NewFileHoldsTheBytesAndNothingIsLeftAside) {
  WriteWholeFile(Saved, "209 : ->STATUS\n");
  EXPECT_EQ(Contents(Saved), "209 : ->STATUS\n");
  EXPECT_EQ(Names(Temporary.Path()), std::vector<std::string>{"saved log.txt"});
}

TEST_F(WholeFile, ReplacesAnExistingFileAndKeepsItsPermissions) {
  Put(Saved, "an older and much longer log\n");
  fs::permissions(Saved, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteWholeFile(Saved, "new\n");
  EXPECT_EQ(Contents(Saved), "new\n");
  EXPECT_EQ(fs::status(Saved).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(Temporary.Path()), std::vector<std::string>{"saved log.txt"});
}

TEST_F(WholeFile, ThroughALinkReplacesWhatItPointsToAndKeepsTheLink) {
  Put(Saved, "old\n");
  fs::create_symlink(Saved, Temporary.Path() / "link");
  WriteWholeFile(Temporary.Path() / "link", "new\n");
  EXPECT_TRUE(fs::is_symlink(Temporary.Path() / "link"));
  EXPECT_EQ(Contents(Saved), "new\n");
}

TEST_F(WholeFile, MissingFolderFailsWithItsReasonAndMakesNothing) {
  try {
    WriteWholeFile(Temporary.Path() / "no such folder" / "log.txt", "x\n");
    FAIL() << "saved into a missing folder";
  } catch (const std::system_error& Error) {
    EXPECT_EQ(Error.code(), std::errc::no_such_file_or_directory);
  }
  EXPECT_TRUE(fs::is_empty(Temporary.Path()));
}

TEST_F(WholeFile, FolderWithoutWritePermissionLeavesTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder; the unprivileged run checks this";
  Put(Saved, "old\n");
  fs::permissions(Temporary.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(WriteWholeFile(Saved, "new\n"), std::system_error);
  fs::permissions(Temporary.Path(), fs::perms::owner_all);
  EXPECT_EQ(Contents(Saved), "old\n");
  EXPECT_EQ(Names(Temporary.Path()), std::vector<std::string>{"saved log.txt"});
}

// The file system refuses more bytes part-way through (here the process's
// file size limit, as a full disk would): the old file stays as it was and
// the part written aside goes. Runs in a child process, which alone gets
// the limit.
bool KeepsTheOldFileUnderSizeLimit(const fs::path& Folder, const fs::path& Saved) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit Limit{100, 100};
  ::setrlimit(RLIMIT_FSIZE, &Limit);
  std::string Why;
  try {
    WriteWholeFile(Saved, std::string(1000, 'x'));
  } catch (const std::system_error& Error) {
    Why = Error.code().message();
  }
  const std::string Kept = Contents(Saved);
  const std::vector<std::string> Left = Names(Folder);
  std::fprintf(stderr, "kept \"%s\", %zu files, failure: %s\n", Kept.c_str(), Left.size(), Why.c_str());
  std::fflush(stderr);
  return Kept == "old\n" && Left == std::vector<std::string>{"saved log.txt"} && Why == "File too large";
}

TEST_F(WholeFile, WriteFailureLeavesTheOldFileAndNothingAside) {
  Put(Saved, "old\n");
  EXPECT_EXIT(std::_Exit(KeepsTheOldFileUnderSizeLimit(Temporary.Path(), Saved) ? 0 : 1), testing::ExitedWithCode(0),
              "");
}

}  // namespace
