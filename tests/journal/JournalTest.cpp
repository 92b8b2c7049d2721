// The journal on a real file system: what a line looks like in the file, the
// file's name (program, port, time) and that no journal is ever overwritten,
// a new file for each port a run opens, where it lives, and
// that a journal which cannot be written stops once and quietly.
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "Journal.h"
#include "JournalName.h"
#include "TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;

// 2026-12-15 09:31:22.045 in UTC.
const std::chrono::system_clock::time_point kStart = std::chrono::system_clock::from_time_t(1797327082) + 45ms;

constexpr char kProgram[] = "kesmar-console";

TJournal::TWallClock FixedClock(std::chrono::system_clock::time_point Time) {
  return [Time] { return Time; };
}

std::string Contents(const std::filesystem::path& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

class JournalTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }

  TTemporaryFolder Temporary;
  std::vector<std::string> Stops;
  TJournal::TStopHandler Record = [this](const std::string& Why) { Stops.push_back(Why); };
};

TEST_F(JournalTest, LinesAndNotesCarryLocalTimeToTheMillisecond) {
  TJournal Journal(Temporary.Path() / "journal", kProgram, Record, FixedClock(kStart));
  Journal.UsePort(2);
  Journal.Note("kesmar-console 1.0.0");
  Journal.Write("209 : ->STATUS");
  Journal.Write("Ошибка : 107 : Timeout of response is over");
  // On disk as soon as Write returns: a kill -9 now loses nothing. Lines end
  // in a bare line feed on Linux.
  EXPECT_EQ(Contents(Journal.Path()),
            "2026-12-15 09:31:22.045 # kesmar-console 1.0.0\n"
            "2026-12-15 09:31:22.045 209 : ->STATUS\n"
            "2026-12-15 09:31:22.045 Ошибка : 107 : Timeout of response is over\n");
  EXPECT_EQ(Journal.Path(), Temporary.Path() / "journal" / "kesmar-console_COM2_2026-12-15_09-31-22.log");
  EXPECT_TRUE(Journal.Writing());
  EXPECT_TRUE(Stops.empty());
}

TEST_F(JournalTest, ANoteStaysOneLineWhateverItsTextHolds) {
  TJournal Journal(Temporary.Path(), kProgram, Record, FixedClock(kStart));
  Journal.UsePort(2);
  // A link whose target's name holds a line break and a fake log line.
  Journal.Note("Init COM2: /tmp/x\n2026-12-15 09:31:22.045 110 : Error couse: Good\r\x1B[2J -> nowhere");
  EXPECT_EQ(Contents(Journal.Path()),
            "2026-12-15 09:31:22.045 # Init COM2: /tmp/x\\n2026-12-15 09:31:22.045 110 : Error couse: Good"
            "\\r\\x1B[2J -> nowhere\n");
}

TEST_F(JournalTest, StampFollowsTheClockAndTheLocalZone) {
  ::setenv("TZ", "MSK-3", 1);
  ::tzset();
  std::chrono::system_clock::time_point Now = kStart;
  TJournal Journal(Temporary.Path(), kProgram, Record, [&Now] { return Now; });
  Journal.UsePort(2);
  Now += 954ms;  // 09:31:22.999 UTC
  Journal.Write("a");
  Now += 1ms;  // the next second
  Journal.Write("b");
  Now += 1001ms;
  Journal.Write("c");
  EXPECT_EQ(Contents(Journal.Path()),
            "2026-12-15 12:31:22.999 a\n2026-12-15 12:31:23.000 b\n2026-12-15 12:31:24.001 c\n");
  EXPECT_EQ(Journal.Path().filename(), "kesmar-console_COM2_2026-12-15_12-31-22.log");
}

TEST_F(JournalTest, RunsOfTheSameSecondGetTheirOwnFiles) {
  const std::filesystem::path Taken = Temporary.Path() / "kesmar-console_COM2_2026-12-15_09-31-22.log";
  std::ofstream(Taken) << "an earlier run\n";
  TJournal Second(Temporary.Path(), kProgram, Record, FixedClock(kStart));
  Second.UsePort(2);
  TJournal Third(Temporary.Path(), kProgram, Record, FixedClock(kStart + 500ms));
  Third.UsePort(2);
  Second.Write("second");
  Third.Write("third");
  EXPECT_EQ(Contents(Taken), "an earlier run\n");
  EXPECT_EQ(Second.Path().filename(), "kesmar-console_COM2_2026-12-15_09-31-22_002.log");
  EXPECT_EQ(Third.Path().filename(), "kesmar-console_COM2_2026-12-15_09-31-22_003.log");
  EXPECT_EQ(Contents(Third.Path()), "2026-12-15 09:31:22.545 third\n");
}

// Every name of the second is taken: the journal stops and says so in words.
TEST_F(JournalTest, AllNamesOfOneSecondTakenStopsTheJournalWithTheReasonInWords) {
  std::tm Made{};  // 2026-12-15 09:31:22, kStart in UTC
  Made.tm_year = 126;
  Made.tm_mon = 11;
  Made.tm_mday = 15;
  Made.tm_hour = 9;
  Made.tm_min = 31;
  Made.tm_sec = 22;
  for (int Try = 1; Try <= kMaxJournalTries; ++Try)
    std::ofstream(Temporary.Path() / JournalFileName(kProgram, 2, Made, Try)) << "an earlier run\n";
  TJournal Journal(Temporary.Path(), kProgram, Record, FixedClock(kStart));
  Journal.UsePort(2);
  EXPECT_FALSE(Journal.Writing());
  ASSERT_EQ(Stops.size(), 1u);
  EXPECT_EQ(Stops[0], "cannot make a journal in " + Temporary.Path().string() +
                          ": 999 journals of kesmar-console on COM2 were already made in the second "
                          "2026-12-15 09:31:22; start again a second later");
}

// Journals of two programs on three ports, made at various times, in one
// folder: every file has a name of its own, and within one program and port
// the names sort as the files were made, also within one second.
TEST_F(JournalTest, NamesTellProgramsAndPortsApartAndSortByTime) {
  struct TMade {
    const char* Program;
    unsigned Port;
    std::chrono::milliseconds After;  // after kStart
  };
  // Out of order on purpose; 10 s later sorts after 9 s, a next day after
  // the hour before midnight.
  const TMade kMade[] = {
      {"kesmar-console", 2, 10s}, {"kesmar-cli", 2, 0s}, {"kesmar-console", 2, 0s},    {"kesmar-console", 12, 0s},
      {"kesmar-console", 2, 9s},  {"kesmar-cli", 5, 0s}, {"kesmar-console", 2, 400ms}, {"kesmar-cli", 2, 0s},
      {"kesmar-console", 2, 15h}, {"kesmar-cli", 2, 1h}, {"kesmar-console", 2, 500ms},
  };
  std::map<std::string, std::vector<std::pair<std::chrono::milliseconds, std::string>>> Groups;
  std::set<std::string> Names;
  for (const TMade& Made : kMade) {
    TJournal Journal(Temporary.Path(), Made.Program, Record, FixedClock(kStart + Made.After));
    Journal.UsePort(Made.Port);
    Journal.Write("209 : ->STATUS");
    const std::string Name = Journal.Path().filename().string();
    EXPECT_TRUE(Names.insert(Name).second) << Name;
    EXPECT_EQ(Name.rfind(std::string(Made.Program) + "_COM" + std::to_string(Made.Port) + "_", 0), 0u) << Name;
    Groups[std::string(Made.Program) + std::to_string(Made.Port)].emplace_back(Made.After, Name);
  }
  EXPECT_EQ(Names.size(), std::size(kMade));
  for (auto& [Group, Files] : Groups) {
    std::stable_sort(Files.begin(), Files.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (size_t Index = 1; Index < Files.size(); ++Index)
      EXPECT_LT(Files[Index - 1].second, Files[Index].second) << Group;
  }
  EXPECT_EQ(Groups["kesmar-console2"].back().second, "kesmar-console_COM2_2026-12-16_00-31-22.log");
  EXPECT_EQ(Groups["kesmar-cli2"][1].second, "kesmar-cli_COM2_2026-12-15_09-31-22_002.log");
}

struct TNameCase {
  const char* Name;
  const char* Program;
  unsigned Port;
  int Try;
  const char* Expected;
};

const TNameCase kNameCases[] = {
    {"Console", "kesmar-console", 2, 1, "kesmar-console_COM2_2026-12-15_09-31-22.log"},
    {"CommandLine", "kesmar-cli", 5, 1, "kesmar-cli_COM5_2026-12-15_09-31-22.log"},
    {"HighestPort", "kesmar-cli", 255, 1, "kesmar-cli_COM255_2026-12-15_09-31-22.log"},
    {"SecondOfTheSameSecond", "kesmar-cli", 5, 2, "kesmar-cli_COM5_2026-12-15_09-31-22_002.log"},
    {"LastTry", "kesmar-cli", 5, kMaxJournalTries, "kesmar-cli_COM5_2026-12-15_09-31-22_999.log"},
};

void PrintTo(const TNameCase& Case, std::ostream* Out) { *Out << Case.Name; }

class JournalNameTest : public testing::TestWithParam<TNameCase> {};

TEST_P(JournalNameTest, NamesProgramPortAndTime) {
  const std::time_t Seconds = std::chrono::system_clock::to_time_t(kStart);
  std::tm Made{};
  ::gmtime_r(&Seconds, &Made);
  EXPECT_EQ(JournalFileName(GetParam().Program, GetParam().Port, Made, GetParam().Try), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Names, JournalNameTest, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<TNameCase>& Case) { return Case.param.Name; });

// A window's run: nothing on disk until the first port is opened; then that
// port's file, opened by what was written before; another port goes on in a
// file of its own, and each file names the other.
TEST_F(JournalTest, EachPortOfARunGetsItsOwnFile) {
  std::chrono::system_clock::time_point Now = kStart;
  TJournal Journal(Temporary.Path(), kProgram, Record, [&Now] { return Now; });
  Journal.Note("kesmar-console 1.0.0");
  EXPECT_TRUE(Journal.Writing());
  EXPECT_TRUE(Journal.Path().empty());
  EXPECT_TRUE(std::filesystem::is_empty(Temporary.Path()));

  Now += 5s;
  Journal.UsePort(3);
  Journal.Note("Init COM3: /dev/ttyS2, not opened: no device");
  const std::filesystem::path First = Journal.Path();
  Now += 1s;
  Journal.UsePort(3);  // the same port again: the same file
  EXPECT_EQ(Journal.Path(), First);
  Journal.UsePort(2);
  Journal.Write("209 : ->STATUS");

  EXPECT_EQ(First.filename(), "kesmar-console_COM3_2026-12-15_09-31-27.log");
  EXPECT_EQ(Journal.Path().filename(), "kesmar-console_COM2_2026-12-15_09-31-28.log");
  EXPECT_EQ(Contents(First),
            "2026-12-15 09:31:22.045 # kesmar-console 1.0.0\n"
            "2026-12-15 09:31:27.045 # Init COM3: /dev/ttyS2, not opened: no device\n"
            "2026-12-15 09:31:28.045 # the journal goes on in kesmar-console_COM2_2026-12-15_09-31-28.log\n");
  EXPECT_EQ(Contents(Journal.Path()),
            "2026-12-15 09:31:22.045 # kesmar-console 1.0.0\n"
            "2026-12-15 09:31:28.045 # the journal goes on from kesmar-console_COM3_2026-12-15_09-31-27.log\n"
            "2026-12-15 09:31:28.045 209 : ->STATUS\n");
  EXPECT_TRUE(Stops.empty());
}

// A run that logs a flood before its first port: the held lines stay
// bounded, the first ones (the version among them) are kept in order, and
// every file says how many were left out where they would have stood.
TEST_F(JournalTest, WhatComesBeforeTheFirstFileIsHeldUpToABound) {
  std::chrono::system_clock::time_point Now = kStart;
  TJournal Journal(Temporary.Path(), kProgram, Record, [&Now] { return Now; });
  Journal.Note("kesmar-console 1.0.0");
  constexpr int kFlood = 2 * TJournal::kMaxHeldBytes / 40;
  for (int Line = 0; Line < kFlood; ++Line) Journal.Write("line " + std::to_string(Line));
  Now += 5s;
  Journal.UsePort(2);
  Journal.Write("209 : ->STATUS");
  const std::filesystem::path First = Journal.Path();
  Journal.UsePort(3);

  const std::regex LeftOut(
      "2026-12-15 09:31:27\\.045 # (\\d+) lines that came before the journal had a file are left out");
  for (const std::filesystem::path& File : {First, Journal.Path()}) {
    std::istringstream Lines(Contents(File));
    std::string Line;
    std::getline(Lines, Line);
    EXPECT_EQ(Line, "2026-12-15 09:31:22.045 # kesmar-console 1.0.0");
    long long Held = 0;
    std::streamoff HeldBytes = Lines.tellg();
    while (std::getline(Lines, Line) && Line == "2026-12-15 09:31:22.045 line " + std::to_string(Held)) {
      ++Held;
      HeldBytes = Lines.tellg();
    }
    EXPECT_GT(Held, 0) << File;
    EXPECT_LE(HeldBytes, static_cast<std::streamoff>(TJournal::kMaxHeldBytes)) << File;
    std::smatch Count;
    ASSERT_TRUE(std::regex_match(Line, Count, LeftOut)) << File << ": " << Line;
    EXPECT_EQ(Held + std::stoll(Count[1]), kFlood) << File;
    std::getline(Lines, Line);
    const std::string Next =
        File == First ? " 209 : ->STATUS" : " # the journal goes on from " + First.filename().string();
    EXPECT_TRUE(Line.ends_with(Next)) << File << ": " << Line;
  }
  EXPECT_TRUE(Stops.empty());
}

TEST_F(JournalTest, AJournalNamedLikeALinkIsNotFollowed) {
  // A link in the journal's place must not let a run write elsewhere.
  const std::filesystem::path Elsewhere = Temporary.Path() / "elsewhere";
  std::ofstream(Elsewhere) << "keep\n";
  std::filesystem::create_directory(Temporary.Path() / "journal");
  std::filesystem::create_symlink(Elsewhere,
                                  Temporary.Path() / "journal" / "kesmar-console_COM2_2026-12-15_09-31-22.log");
  TJournal Journal(Temporary.Path() / "journal", kProgram, Record, FixedClock(kStart));
  Journal.UsePort(2);
  Journal.Write("line");
  EXPECT_EQ(Contents(Elsewhere), "keep\n");
  EXPECT_EQ(Journal.Path().filename(), "kesmar-console_COM2_2026-12-15_09-31-22_002.log");
}

TEST_F(JournalTest, MissingFoldersAreMadeForThisUserOnly) {
  const std::filesystem::path Folder = Temporary.Path() / "state" / "tovrin-kesmar" / "journal";
  TJournal Journal(Folder, kProgram, Record, FixedClock(kStart));
  Journal.UsePort(2);
  ASSERT_TRUE(Journal.Writing());
  for (const std::filesystem::path& Made : {Folder, Folder.parent_path(), Folder.parent_path().parent_path()})
    EXPECT_EQ(std::filesystem::status(Made).permissions(), std::filesystem::perms::owner_all) << Made;
}

TEST_F(JournalTest, LinesFromSeveralThreadsStayWhole) {
  TJournal Journal(Temporary.Path(), kProgram, Record);
  Journal.UsePort(2);
  std::vector<std::thread> Writers;
  for (int Writer = 0; Writer < 4; ++Writer)
    Writers.emplace_back([&Journal, Writer] {
      for (int Line = 0; Line < 500; ++Line) Journal.Write(std::string(40, static_cast<char>('a' + Writer)));
    });
  for (std::thread& Writer : Writers) Writer.join();
  std::istringstream Lines(Contents(Journal.Path()));
  int Count = 0;
  for (std::string Line; std::getline(Lines, Line); ++Count) {
    ASSERT_EQ(Line.size(), 24u + 40u) << Line;
    EXPECT_EQ(Line.substr(24), std::string(40, Line[24])) << Line;
  }
  EXPECT_EQ(Count, 2000);
}

struct TFolderCase {
  const char* Name;
  const char* XdgStateHome;  // nullptr: unset
  const char* Home;          // nullptr: unset
  const char* Expected;      // "~" stands for the home the user database gives
};

const TFolderCase kFolderCases[] = {
    {"xdg_state_home", "/state", "/home/operator", "/state/tovrin-kesmar/journal"},
    {"unset_means_local_state", nullptr, "/home/operator", "/home/operator/.local/state/tovrin-kesmar/journal"},
    {"empty_means_local_state", "", "/home/operator", "/home/operator/.local/state/tovrin-kesmar/journal"},
    {"relative_is_ignored", "state", "/home/operator", "/home/operator/.local/state/tovrin-kesmar/journal"},
    {"no_home_means_the_users_home", nullptr, nullptr, "~/.local/state/tovrin-kesmar/journal"},
};

// Sets or unsets an environment variable while it lives.
class TEnvironmentValue {
 public:
  TEnvironmentValue(const char* Name, const char* Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FOld = Old;
    Value ? ::setenv(Name, Value, 1) : ::unsetenv(Name);
  }
  ~TEnvironmentValue() { FOld ? ::setenv(FName, FOld->c_str(), 1) : ::unsetenv(FName); }

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

class JournalFolderTest : public testing::TestWithParam<TFolderCase> {};

TEST_P(JournalFolderTest, FollowsTheDesktopsStateFolder) {
  const TEnvironmentValue Home("HOME", GetParam().Home);
  const TEnvironmentValue State("XDG_STATE_HOME", GetParam().XdgStateHome);
  std::string Expected = GetParam().Expected;
  if (Expected[0] == '~') Expected = ::getpwuid(::getuid())->pw_dir + Expected.substr(1);
  EXPECT_EQ(TJournal::DefaultFolder(), std::filesystem::path(Expected));
}

INSTANTIATE_TEST_SUITE_P(Environment, JournalFolderTest, testing::ValuesIn(kFolderCases),
                         [](const testing::TestParamInfo<TFolderCase>& Case) { return Case.param.Name; });

// A journal that cannot start: it says why once, and every later line is
// dropped at once without another word.
TEST_F(JournalTest, FolderThatIsAFileStopsTheJournalOnce) {
  const std::filesystem::path File = Temporary.Path() / "journal";
  std::ofstream(File) << "not a folder\n";
  TJournal Journal(File / "more", kProgram, Record, FixedClock(kStart));
  Journal.UsePort(2);
  for (int Line = 0; Line < 3; ++Line) Journal.Write("209 : ->STATUS");
  Journal.Note("never written");
  EXPECT_FALSE(Journal.Writing());
  EXPECT_TRUE(Journal.Path().empty());
  ASSERT_EQ(Stops.size(), 1u);
  EXPECT_NE(Stops[0].find(File.string()), std::string::npos) << Stops[0];
  EXPECT_EQ(Contents(File), "not a folder\n");
}

TEST_F(JournalTest, FolderThatIsNotAbsoluteStopsTheJournal) {
  const std::filesystem::path Before = std::filesystem::current_path();
  std::filesystem::current_path(Temporary.Path());
  TJournal Journal("", kProgram, Record, FixedClock(kStart));
  Journal.UsePort(2);
  Journal.Write("209 : ->STATUS");
  std::filesystem::current_path(Before);
  EXPECT_FALSE(Journal.Writing());
  EXPECT_EQ(Stops.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(Temporary.Path()));
}

TEST_F(JournalTest, FolderWithoutWritePermissionStopsTheJournalOnce) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder; the unprivileged run checks this";
  std::filesystem::create_directory(Temporary.Path() / "locked");
  std::filesystem::permissions(Temporary.Path() / "locked",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  TJournal Journal(Temporary.Path() / "locked", kProgram, Record, FixedClock(kStart));
  Journal.UsePort(2);
  Journal.Write("209 : ->STATUS");
  EXPECT_FALSE(Journal.Writing());
  ASSERT_EQ(Stops.size(), 1u);
  EXPECT_NE(Stops[0].find("Permission denied"), std::string::npos) << Stops[0];
}

// A journal folder that another user could change: the journal stops before
// it makes or writes anything there, and says why once.
struct TRefusedCase {
  const char* Name;
  // Builds the tree under Root and gives the journal folder.
  std::filesystem::path (*Arrange)(const std::filesystem::path& Root);
  const char* Refusal;  // the end of the reason; empty: the journal is written
};

std::filesystem::path FolderWithMode(const std::filesystem::path& Path, mode_t Mode) {
  std::filesystem::create_directories(Path);
  ::chmod(Path.c_str(), Mode);
  return Path;
}

const TRefusedCase kRefusedCases[] = {
    {"FolderOthersMayWrite", [](const std::filesystem::path& Root) { return FolderWithMode(Root / "journal", 0777); },
     "/journal (mode 777); make it yours alone with: chmod go-w "},
    {"FolderAboveOthersMayWrite",
     [](const std::filesystem::path& Root) {
       return FolderWithMode(Root / "shared", 0777) / "tovrin-kesmar" / "journal";
     },
     "/shared (mode 777); make it yours alone with: chmod go-w "},
    // XDG_STATE_HOME is a link in a shared folder to a folder of the user's.
    {"StateHomeLinkedFromAFolderOthersMayWrite",
     [](const std::filesystem::path& Root) {
       std::filesystem::create_symlink(FolderWithMode(Root / "own", 0700),
                                       FolderWithMode(Root / "shared", 0777) / "state");
       return Root / "shared" / "state" / "journal";
     },
     "/shared (mode 777)"},
    // XDG_STATE_HOME=.../missing/../../shared: made folder by folder, the
    // path climbs out of the missing one into the shared one.
    {"MissingFolderClimbedOutOfIntoOneOthersMayWrite",
     [](const std::filesystem::path& Root) {
       FolderWithMode(Root / "shared", 0777);
       return FolderWithMode(Root / "own", 0700) / "missing" / ".." / ".." / "shared" / "tovrin-kesmar" / "journal";
     },
     "/shared (mode 777); make it yours alone with: chmod go-w "},
    // /tmp-style: others may add entries but not replace the user's.
    {"StickyFolderAbove",
     [](const std::filesystem::path& Root) { return FolderWithMode(Root / "sticky", 01777) / "journal"; }, ""},
};

void PrintTo(const TRefusedCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Journal files anywhere under Root.
int JournalsUnder(const std::filesystem::path& Root) {
  int Count = 0;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root))
    if (Entry.path().extension() == ".log") ++Count;
  return Count;
}

class JournalFolderRefusal : public JournalTest, public testing::WithParamInterface<TRefusedCase> {};

TEST_P(JournalFolderRefusal, IsNotWrittenInto) {
  const TRefusedCase& Case = GetParam();
  const std::filesystem::path Folder = Case.Arrange(Temporary.Path());
  TJournal Journal(Folder, kProgram, Record, FixedClock(kStart));
  Journal.UsePort(2);
  Journal.Write("209 : ->STATUS");
  if (*Case.Refusal == '\0') {
    EXPECT_TRUE(Journal.Writing());
    EXPECT_EQ(JournalsUnder(Temporary.Path()), 1);
    return;
  }
  EXPECT_FALSE(Journal.Writing());
  ASSERT_EQ(Stops.size(), 1u);
  EXPECT_EQ(Stops[0].rfind("the journal folder " + Folder.string() + " is refused: ", 0), 0u) << Stops[0];
  EXPECT_NE(Stops[0].find(Case.Refusal), std::string::npos) << Stops[0];
  EXPECT_EQ(JournalsUnder(Temporary.Path()), 0);
  EXPECT_FALSE(std::filesystem::exists(Temporary.Path() / "shared" / "tovrin-kesmar"));
}

INSTANTIATE_TEST_SUITE_P(Folders, JournalFolderRefusal, testing::ValuesIn(kRefusedCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(JournalTest, FolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  const std::filesystem::path Folder = Temporary.Path() / "journal";
  std::filesystem::create_directory(Folder);
  ASSERT_EQ(::chown(Folder.c_str(), 65534, 65534), 0);
  TJournal Journal(Folder, kProgram, Record, FixedClock(kStart));
  Journal.UsePort(2);
  EXPECT_FALSE(Journal.Writing());
  ASSERT_EQ(Stops.size(), 1u);
  EXPECT_EQ(Stops[0], "the journal folder " + Folder.string() + " is refused: the folder " + Folder.string() +
                          " belongs to nobody");
  EXPECT_TRUE(std::filesystem::is_empty(Folder));
}

// The file system refuses more bytes part-way through a line (here the
// process's file size limit, as a full disk would): the journal keeps the
// whole lines before it, says why once and drops the rest at once. Runs in a
// child process, which alone gets the limit.
bool KeepsWholeLinesUnderSizeLimit(const std::filesystem::path& Folder) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit Limit{100, 100};
  ::setrlimit(RLIMIT_FSIZE, &Limit);
  std::vector<std::string> Stops;
  TJournal Journal(
      Folder, kProgram, [&Stops](const std::string& Why) { Stops.push_back(Why); }, FixedClock(kStart));
  Journal.UsePort(2);
  for (int Line = 0; Line < 10; ++Line) Journal.Write("306 : Upper bills. Withdraw:12 Dispensed:12");
  const std::string Kept = Contents(Journal.Path());
  std::fprintf(stderr, "kept \"%s\", %zu stops: %s\n", Kept.c_str(), Stops.size(),
               Stops.empty() ? "" : Stops[0].c_str());
  std::fflush(stderr);
  return Kept == "2026-12-15 09:31:22.045 306 : Upper bills. Withdraw:12 Dispensed:12\n" && !Journal.Writing() &&
         Stops.size() == 1 && Stops[0].find("File too large") != std::string::npos;
}

TEST_F(JournalTest, WriteFailureKeepsWholeLinesAndStopsOnce) {
  EXPECT_EXIT(std::_Exit(KeepsWholeLinesUnderSizeLimit(Temporary.Path()) ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace
