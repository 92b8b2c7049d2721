// What kesmar-console answers to its options, whichever window it is built
// with, and how its boxes are titled.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ConsoleOptions.h"
#include "ExecutableStem.h"
#include "KesmarVersion.h"
#include "Language.h"

namespace {

// None stands for an empty optional: the arguments held no option that gets an answer.
enum class TAnswer { None, Help, Version };

struct TOptionCase {
  const char* Name;
  std::vector<std::string> Arguments;
  TAnswer Answer;
};

// The first known option in argument order decides: --version before --help gives the version, and
// other words such as -platform offscreen are passed over. The match is exact and minds the case,
// so --HELP gets no answer.
const TOptionCase kOptionCases[] = {
    {"NoArguments", {}, TAnswer::None},
    {"Help", {"--help"}, TAnswer::Help},
    {"ShortHelp", {"-h"}, TAnswer::Help},
    {"Version", {"--version"}, TAnswer::Version},
    {"FirstOptionWins", {"--version", "--help"}, TAnswer::Version},
    {"AfterOtherArguments", {"-platform", "offscreen", "--help"}, TAnswer::Help},
    {"OnlyWholeWords", {"--versions", "-help", "--HELP"}, TAnswer::None},
};

class ConsoleOptionAnswer : public testing::TestWithParam<TOptionCase> {};

TEST_P(ConsoleOptionAnswer, AnswersTheOptionAsked) {
  // Each row runs against both libraries' help: which answer is given may not depend on the
  // library, only the help text may.
  for (const TWindowLibraryHelp* Library : {&kQtWindowHelp, &kWin32WindowHelp}) {
    const std::optional<std::string> Answer = OptionAnswer(GetParam().Arguments, *Library);
    switch (GetParam().Answer) {
      case TAnswer::None: EXPECT_FALSE(Answer.has_value()); break;
      // An empty optional compares unequal to a string, so a missing answer fails here without
      // being dereferenced.
      case TAnswer::Help: EXPECT_EQ(Answer, ConsoleHelp(*Library)); break;
      // The pieces are joined at compile time, so KESMAR_VERSION has to expand to a string
      // literal.
      case TAnswer::Version: EXPECT_EQ(Answer, "kesmar-console " KESMAR_VERSION "\n"); break;
    }
  }
}

// Each row's Name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Options, ConsoleOptionAnswer, testing::ValuesIn(kOptionCases),
                         [](const testing::TestParamInfo<TOptionCase>& Info) { return Info.param.Name; });

TEST(ConsoleHelp, NamesOnlyTheOptionsOfItsOwnWindowLibrary) {
  const std::string Qt = ConsoleHelp(kQtWindowHelp);
  const std::string Win32 = ConsoleHelp(kWin32WindowHelp);
  EXPECT_TRUE(Qt.starts_with("Usage: kesmar-console [--help | --version] [Qt options]\n")) << Qt;
  EXPECT_NE(Qt.find("See kesmar-console(1).\n"), std::string::npos) << Qt;
  EXPECT_TRUE(Qt.ends_with("\nQt's own options apply, e.g. -platform offscreen.\n")) << Qt;
  EXPECT_TRUE(Win32.starts_with("Usage: kesmar-console [--help | --version]\n")) << Win32;
  EXPECT_NE(Win32.find("See README.txt.\n"), std::string::npos) << Win32;
  // This looks for the bare letters, so a Qt anywhere in the Win32 help fails the test, inside a
  // longer word too.
  EXPECT_EQ(Win32.find("Qt"), std::string::npos) << Win32;
  for (const std::string& Help : {Qt, Win32}) {
    EXPECT_NE(Help.find("  --help     print this help and exit\n"), std::string::npos);
    EXPECT_NE(Help.find("  --version  print the version and exit\n"), std::string::npos);
  }
}

TEST(ConsoleHelp, SpeaksRussianToARussianUserAndKeepsOptionsAndManualNames) {
  // The language outlasts the test that sets it. Both texts are taken while Russian is on, and
  // English is put back before the checks, so the tests that run later find it.
  UseLanguage(TLanguage::Russian);
  const std::string Qt = ConsoleHelp(kQtWindowHelp);
  const std::string Win32 = ConsoleHelp(kWin32WindowHelp);
  UseLanguage(TLanguage::English);
  EXPECT_TRUE(Qt.starts_with("Использование: kesmar-console [--help | --version] [параметры Qt]\n")) << Qt;
  EXPECT_NE(Qt.find("Подробнее: kesmar-console(1).\n"), std::string::npos) << Qt;
  EXPECT_NE(Qt.find("  --help     показать эту справку и выйти\n"), std::string::npos) << Qt;
  EXPECT_TRUE(Qt.ends_with("например -platform offscreen.\n")) << Qt;
  EXPECT_TRUE(Win32.starts_with("Использование: kesmar-console [--help | --version]\n")) << Win32;
  EXPECT_NE(Win32.find("Подробнее: README.txt.\n"), std::string::npos) << Win32;
}

struct TStemCase {
  const char* Name;
  const char* Path;
  const char* Stem;
};

// Only what follows the last slash counts, so the full stop in /a.b/ cuts nothing, and
// KESMAR.Console.bin gives KESMAR. A path that ends in a slash gives an empty stem.
const TStemCase kStemCases[] = {
    {"Program", "/usr/bin/kesmar-console", "kesmar-console"},
    {"UpToTheFirstFullStop", "/opt/KESMAR.Console.bin", "KESMAR"},
    {"FullStopInTheFolder", "/a.b/tool", "tool"},
    {"NoFolder", "kesmar-console.exe", "kesmar-console"},
    {"LettersBeyondAscii", "/opt/пульт.bin", "пульт"},
    {"FolderOnly", "/usr/bin/", ""},
};

class ExecutableStemOf : public testing::TestWithParam<TStemCase> {};

TEST_P(ExecutableStemOf, IsTheFileNameUpToItsFirstFullStop) {
  EXPECT_EQ(ExecutableStem(GetParam().Path), GetParam().Stem);
}

INSTANTIATE_TEST_SUITE_P(Paths, ExecutableStemOf, testing::ValuesIn(kStemCases),
                         [](const testing::TestParamInfo<TStemCase>& Info) { return Info.param.Name; });

}  // namespace
