// The "Журнал" menu's save, apart from any window: what the saved file holds
// for the log a window shows, and the sentence a failed save shows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "JournalMenu.h"
#include "TemporaryFolder.h"

namespace {

struct TSavedCase {
  const char* Name;
  std::string Shown;
  std::string Saved;
};

// Each \r\n becomes \n, and one \n is then added whatever the text ends with: an empty log gives
// one empty line, and "typed\r\n" ends in two newlines. A \r without a \n after it is kept, even
// at the end, where the added newline makes a new \r\n.
const TSavedCase kSavedCases[] = {
    {"EmptyLog", "", "\n"},
    {"OneLine", "209 : ->STATUS", "209 : ->STATUS\n"},
    {"QtLineEnds", "209 : ->STATUS\n150 : <-ASC", "209 : ->STATUS\n150 : <-ASC\n"},
    {"Win32LineEnds", "209 : ->STATUS\r\n150 : <-ASC", "209 : ->STATUS\n150 : <-ASC\n"},
    {"TypedEmptyLastLine", "typed\r\n", "typed\n\n"},
    {"LoneReturnKept", "a\rb", "a\rb\n"},
    {"ReturnAtTheEnd", "a\r", "a\r\n"},
    {"Cyrillic", "100 : Не задан номер COM порта", "100 : Не задан номер COM порта\n"},
};

class SavedLog : public testing::TestWithParam<TSavedCase> {};

TEST_P(SavedLog, HoldsEveryShownLineEndedByANewline) { EXPECT_EQ(SavedLogText(GetParam().Shown), GetParam().Saved); }

INSTANTIATE_TEST_SUITE_P(Logs, SavedLog, testing::ValuesIn(kSavedCases),
                         [](const testing::TestParamInfo<TSavedCase>& Info) { return Info.param.Name; });

TEST(SaveLog, WritesTheSavedText) {
  TTemporaryFolder Temporary;
  SaveLog(Temporary.Path() / "log.txt", "209 : ->STATUS\r\n150 : <-ASC");
  // Opened as binary, so that no translation of line ends can hide a \r that was written.
  std::ifstream File(Temporary.Path() / "log.txt", std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  EXPECT_EQ(Text.str(), "209 : ->STATUS\n150 : <-ASC\n");
}

TEST(SaveLog, FailureNamesThePathAndTheReason) {
  TTemporaryFolder Temporary;
  // SaveLog does not create the missing folder, so the save fails. The message must carry the
  // whole path, Cyrillic letters included, and the system's own reason.
  const std::filesystem::path Path = Temporary.Path() / "нет папки" / "log.txt";
  try {
    SaveLog(Path, "209 : ->STATUS");
    FAIL() << "saved into a missing folder";
  } catch (const std::runtime_error& Error) {
    EXPECT_EQ(std::string(Error.what()), "Could not save the log to " + Path.string() + ": No such file or directory");
  }
}

}  // namespace
