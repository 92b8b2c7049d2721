// kesmar-cli and kesmar-sim as programs in a Russian locale (LANG, with
// LC_ALL and LC_MESSAGES unset) and in the C locale: their help and usage
// messages follow the locale, while what scripts read (command words,
// outcome names, JSON, log lines, exit statuses) stays the same.
#include <gtest/gtest.h>

#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "CliFixture.h"
#include "ComPortMap.h"

using namespace std::chrono_literals;

namespace {

constexpr unsigned kPort = 71;

// The locale variables a child gets, as a user's shell would set them; the
// test's own come back when it ends.
class TLocale {
 public:
  TLocale(const char* LcAll, const char* Lang, const char* LcCtype = nullptr) {
    for (const char* Name : kNames) {
      const char* Value = std::getenv(Name);
      FSaved.push_back(Value ? std::optional<std::string>(Value) : std::nullopt);
    }
    Put("LC_ALL", LcAll);
    Put("LC_CTYPE", LcCtype);
    Put("LC_MESSAGES", nullptr);
    Put("LANG", Lang);
  }
  ~TLocale() {
    for (size_t i = 0; i < std::size(kNames); ++i) Put(kNames[i], FSaved[i] ? FSaved[i]->c_str() : nullptr);
  }
  TLocale(const TLocale&) = delete;
  TLocale& operator=(const TLocale&) = delete;

  static TLocale Russian() { return TLocale(nullptr, "ru_RU.UTF-8"); }
  // LC_ALL wins over a Russian LANG.
  static TLocale English() { return TLocale("C.UTF-8", "ru_RU.UTF-8"); }

 private:
  static void Put(const char* Name, const char* Value) {
    if (Value)
      ::setenv(Name, Value, 1);
    else
      ::unsetenv(Name);
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> FSaved;
};

enum class TProgram { Cli, Sim };

TCliRun RunToEnd(TProgram Program, const std::vector<std::string>& Arguments) {
  const std::unique_ptr<TChildProcess> Child =
      Program == TProgram::Cli ? StartCliProgram(Arguments) : std::make_unique<TSimProcess>(Arguments);
  TCliRun Run;
  Run.Out = Child->RemainingOutput();
  Run.Status = Child->Wait(10s).value_or(-1);
  Run.Err = Child->ErrorOutput();
  return Run;
}

struct TLanguageCase {
  const char* Name;
  TProgram Program;
  std::vector<std::string> Arguments;
  int Status;
  bool OnErrors;  // the text is on standard error, else on standard output
  const char* English;
  const char* Russian;
  // Said alike in both: the words scripts and the manual name.
  std::vector<std::string> Kept;
};

const TLanguageCase kLanguageCases[] = {
    {"CliHelp",
     TProgram::Cli,
     {"--help"},
     0,
     false,
     "Commands (run in order on one open port):",
     "Команды (выполняются по порядку на одном открытом порту):",
     {"--keep-going", "dispense-both U L", "  device-error  ", "  port-failure  ", "\n  130  "}},
    {"CliBurnInHelp",
     TProgram::Cli,
     {"burn-in", "--help"},
     0,
     false,
     "Options:\n  -h,--help                   Print this help message and exit",
     "Параметры:\n  -h,--help                   Показать эту справку и выйти",
     {"--progress-every", "--duration"}},
    {"CliUnknownCommand",
     TProgram::Cli,
     {"stauts"},
     2,
     true,
     "kesmar-cli: 'stauts' is not a command; did you mean status? (see --help)",
     "kesmar-cli: 'stauts' — не команда; может быть, имелось в виду status? (см. --help)",
     {}},
    {"CliOptionWithoutItsValue",
     TProgram::Cli,
     {"ports", "--check"},
     2,
     true,
     "ports --check needs the number of the COM port to check",
     "ports --check: нужно указать номер проверяемого COM-порта",
     {}},
    {"SimHelp",
     TProgram::Sim,
     {"--help"},
     0,
     false,
     "A virtual Tovrin Kesmar dispenser on a pseudo-terminal",
     "Виртуальный диспенсер Tovrin Kesmar на псевдотерминале",
     {"--odd-answer", "--reject-rate", "kesmar-sim"}},
    {"SimUnknownOption",
     TProgram::Sim,
     {"--bogus"},
     2,
     true,
     "kesmar-sim: --bogus: unknown option (see --help)",
     "kesmar-sim: --bogus: неизвестный параметр (см. --help)",
     {}},
};

void PrintTo(const TLanguageCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgramLanguage : public testing::TestWithParam<TLanguageCase> {};

TEST_P(ProgramLanguage, FollowsTheLocale) {
  const TLanguageCase& Case = GetParam();
  TCliRun English, Russian;
  {
    const TLocale Locale = TLocale::English();
    English = RunToEnd(Case.Program, Case.Arguments);
  }
  {
    const TLocale Locale = TLocale::Russian();
    Russian = RunToEnd(Case.Program, Case.Arguments);
  }
  EXPECT_EQ(English.Status, Case.Status) << English.Err;
  EXPECT_EQ(Russian.Status, Case.Status) << Russian.Err;
  const std::string& EnglishText = Case.OnErrors ? English.Err : English.Out;
  const std::string& RussianText = Case.OnErrors ? Russian.Err : Russian.Out;
  EXPECT_NE(EnglishText.find(Case.English), std::string::npos) << EnglishText;
  EXPECT_NE(RussianText.find(Case.Russian), std::string::npos) << RussianText;
  EXPECT_EQ(RussianText.find(Case.English), std::string::npos) << RussianText;
  for (const std::string& Kept : Case.Kept) {
    EXPECT_NE(EnglishText.find(Kept), std::string::npos) << Kept;
    EXPECT_NE(RussianText.find(Kept), std::string::npos) << Kept;
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ProgramLanguage, testing::ValuesIn(kLanguageCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

std::string FileText(const std::string& Path) {
  std::ifstream File(Path);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

// The words CLI11 writes into a help of its own accord: the labels its
// formatter asks for by name (headings, "REQUIRED", "Excludes", ...) and
// the value names it gives by type ("TEXT", "UINT", ...), as its headers
// say them.
std::set<std::string> CliElevenWords() {
  std::set<std::string> Words;
  const std::string Formatter = FileText(KESMAR_CLI11_HEADERS "/CLI/Formatter.hpp");
  const std::string Types = FileText(KESMAR_CLI11_HEADERS "/CLI/TypeTools.hpp");
  const std::regex Label(R"(get_label\(([^;]*))"), Literal(R"re("([A-Za-z]+)")re"),
      TypeName(R"re(return "([A-Z]+)";)re");
  for (std::sregex_iterator Call(Formatter.begin(), Formatter.end(), Label), End; Call != End; ++Call) {
    const std::string Arguments = (*Call)[1];
    for (std::sregex_iterator Word(Arguments.begin(), Arguments.end(), Literal); Word != End; ++Word)
      Words.insert((*Word)[1]);
  }
  for (std::sregex_iterator Name(Types.begin(), Types.end(), TypeName), End; Name != End; ++Name)
    Words.insert((*Name)[1]);
  return Words;
}

// What stands between an option's name and its description in a help:
// its value name and CLI11's notes ("N", "LIST REQUIRED", "TIME Excludes:
// --cycles"), as words of Latin letters, option names left out.
std::set<std::string> ValueWords(const std::string& Help) {
  std::set<std::string> Words;
  const std::regex OptionLine(R"(^  (?:-\w,)?--?[-\w]+ (\S.*?)(?:  |$))");
  std::istringstream Lines(Help);
  for (std::string Line; std::getline(Lines, Line);) {
    std::smatch Match;
    if (!std::regex_search(Line, Match, OptionLine)) continue;
    std::istringstream Tokens(Match[1]);
    for (std::string Token; Tokens >> Token;) {
      if (Token.starts_with("-")) continue;
      const std::regex Letters("[A-Za-z]+");
      for (std::sregex_iterator Word(Token.begin(), Token.end(), Letters), End; Word != End; ++Word)
        Words.insert(Word->str());
    }
  }
  return Words;
}

bool HasWord(const std::string& Text, const std::string& Word) {
  const auto IsLetter = [](char Character) { return std::isalpha(static_cast<unsigned char>(Character)) != 0; };
  for (size_t At = Text.find(Word); At != std::string::npos; At = Text.find(Word, At + 1))
    if ((At == 0 || !IsLetter(Text[At - 1])) && (At + Word.size() == Text.size() || !IsLetter(Text[At + Word.size()])))
      return true;
  return false;
}

struct THelpCase {
  const char* Name;
  TProgram Program;
  std::vector<std::string> Arguments;
};

void PrintTo(const THelpCase& Case, std::ostream* Out) { *Out << Case.Name; }

const THelpCase kHelpCases[] = {
    {"Cli", TProgram::Cli, {"--help"}},
    {"CliBurnIn", TProgram::Cli, {"burn-in", "--help"}},
    {"CliPorts", TProgram::Cli, {"ports", "--help"}},
    {"Sim", TProgram::Sim, {"--help"}},
};

class RussianHelp : public testing::TestWithParam<THelpCase> {};

// The value names and notes of the English help, and every word CLI11 adds
// by itself, have their Russian in the Russian help.
TEST_P(RussianHelp, HasNoEnglishValueNameOrNote) {
  TCliRun English, Russian;
  {
    const TLocale Locale = TLocale::English();
    English = RunToEnd(GetParam().Program, GetParam().Arguments);
  }
  {
    const TLocale Locale = TLocale::Russian();
    Russian = RunToEnd(GetParam().Program, GetParam().Arguments);
  }
  ASSERT_EQ(English.Status, 0) << English.Err;
  ASSERT_EQ(Russian.Status, 0) << Russian.Err;
  const std::set<std::string> CliEleven = CliElevenWords();
  ASSERT_TRUE(CliEleven.contains("REQUIRED") && CliEleven.contains("TEXT")) << "CLI11's headers were not read";
  for (const std::string& Word : CliEleven) EXPECT_FALSE(HasWord(Russian.Out, Word)) << Word << " in\n" << Russian.Out;
  // The commands' own list below the options keeps its "dispense-both U L".
  const std::set<std::string> EnglishNames = ValueWords(English.Out);
  ASSERT_FALSE(EnglishNames.empty()) << "no value name read from:\n" << English.Out;
  for (const std::string& Word : ValueWords(Russian.Out))
    EXPECT_FALSE(EnglishNames.contains(Word) || CliEleven.contains(Word)) << Word << " in\n" << Russian.Out;
}

// The help's characters, one string each: a Russian letter takes one
// column on a terminal, as a Latin one does.
std::vector<std::string> Characters(const std::string& Line) {
  std::vector<std::string> Result;
  for (const char Byte : Line)
    if (Result.empty() || (static_cast<unsigned char>(Byte) & 0xC0) != 0x80)
      Result.emplace_back(1, Byte);
    else
      Result.back() += Byte;
  return Result;
}

// The column where each description of CLI11's lists (options under any
// heading, positionals, subcommands) starts, after its name: past the name's
// padding, which is two spaces at least, or on the next line for a name too
// wide for the column.
std::vector<std::size_t> DescriptionColumns(const std::string& Help) {
  static const std::set<std::string> kListHeadings = {"Позиционные аргументы:", "Подкоманды:"};
  const std::vector<std::string> Lines = SplitLines(Help);
  std::vector<std::size_t> Columns;
  bool InList = false;
  for (size_t Index = 0; Index < Lines.size(); ++Index) {
    const std::vector<std::string> Line = Characters(Lines[Index]);
    if (Line.empty()) continue;
    if (Line[0] != " ") InList = kListHeadings.contains(Lines[Index]);
    // An entry: its name two spaces in; deeper lines carry on its description.
    if (Line.size() < 3 || Line[0] != " " || Line[1] != " " || Line[2] == " ") continue;
    if (!InList && Line[2] != "-") continue;
    size_t At = 2;
    while (At + 1 < Line.size() && !(Line[At] == " " && Line[At + 1] == " ")) ++At;
    if (At + 1 < Line.size()) {
      while (Line[At] == " ") ++At;
      Columns.push_back(At);
    } else {
      const std::string Next = Index + 1 < Lines.size() ? Lines[Index + 1] : "";
      Columns.push_back(Next.find_first_not_of(' '));
    }
  }
  return Columns;
}

// Russian names and notes before the descriptions leave them all in one column.
TEST_P(RussianHelp, StartsEveryDescriptionInOneColumn) {
  const TLocale Locale = TLocale::Russian();
  const TCliRun Russian = RunToEnd(GetParam().Program, GetParam().Arguments);
  ASSERT_EQ(Russian.Status, 0) << Russian.Err;
  const std::vector<std::size_t> Columns = DescriptionColumns(Russian.Out);
  ASSERT_GE(Columns.size(), 2u) << "no list of options read from:\n" << Russian.Out;
  EXPECT_EQ(std::set<std::size_t>(Columns.begin(), Columns.end()).size(), 1u) << Russian.Out;
}

INSTANTIATE_TEST_SUITE_P(Programs, RussianHelp, testing::ValuesIn(kHelpCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A start that fails on a system error says the system's message in the
// sentence's language. Where the system has no Russian locale or no Russian
// messages, there is nothing to show.
TEST(RussianSystemMessages, StandInTheSimulatorsRussianSentence) {
  const locale_t Russian = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "ru_RU.UTF-8", nullptr);
  if (Russian == nullptr) GTEST_SKIP() << "the system has no ru_RU.UTF-8 locale";
  const std::string Said = ::strerror_l(ENOTDIR, Russian);
  ::freelocale(Russian);
  const std::string English = std::strerror(ENOTDIR);
  if (Said == English) GTEST_SKIP() << "the system has no Russian messages";
  TTemporaryConfigHome Home;
  // A file where the port map's folder would be made.
  const std::filesystem::path Folder = ComPortMapDirectory();
  std::filesystem::create_directories(Folder.parent_path().parent_path());
  std::ofstream(Folder.parent_path()) << "not a folder\n";
  const TLocale Locale = TLocale::Russian();
  const TCliRun Run = RunToEnd(TProgram::Sim, {"--com", "73"});
  EXPECT_EQ(Run.Status, 1) << Run.Err;
  EXPECT_NE(Run.Err.find(": " + Said), std::string::npos) << Run.Err;
  EXPECT_EQ(Run.Err.find(English), std::string::npos) << Run.Err;
}

// The JSON objects of a run, without what differs from run to run.
std::vector<nlohmann::json> JsonObjects(const TCliRun& Run) {
  std::vector<nlohmann::json> Objects;
  for (const std::string& Line : Run.OutLines()) {
    nlohmann::json Object = nlohmann::json::parse(Line);
    Object.erase("time");
    Object.erase("duration_ms");
    Objects.push_back(Object);
  }
  return Objects;
}

// The texts are UTF-8: a Russian locale of another codeset would show them
// garbled, so the programs speak English there.
struct TCodesetCase {
  const char* Name;
  const char* LcAll;
  const char* Lang;
  const char* LcCtype;
  bool Russian;
};

const TCodesetCase kCodesetCases[] = {
    {"Utf8", nullptr, "ru_RU.UTF-8", nullptr, true},
    {"Utf8WrittenShort", nullptr, "ru_RU.utf8", nullptr, true},
    {"Koi8r", nullptr, "ru_RU.KOI8-R", nullptr, false},
    {"Cp1251InLcAll", "ru_RU.CP1251", "ru_RU.UTF-8", nullptr, false},
    // The locale's own codeset, ISO-8859-5 for ru_RU.
    {"NoCodesetNamed", nullptr, "ru_RU", nullptr, false},
    // LC_CTYPE sets the codeset, the messages' locale the language.
    {"CharactersOfAnotherCodeset", nullptr, "ru_RU.UTF-8", "ru_RU.KOI8-R", false},
    {"CharactersOfUtf8", nullptr, "ru_RU.KOI8-R", "C.UTF-8", true},
};

void PrintTo(const TCodesetCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgramCodeset : public testing::TestWithParam<TCodesetCase> {};

TEST_P(ProgramCodeset, RussianOnlyWhereTheLocaleWritesUtf8) {
  const TCodesetCase& Case = GetParam();
  const TLocale Locale(Case.LcAll, Case.Lang, Case.LcCtype);
  const TCliRun Run = RunToEnd(TProgram::Cli, {"stauts"});
  EXPECT_EQ(Run.Status, 2);
  EXPECT_NE(Run.Err.find(Case.Russian ? "не команда" : "is not a command"), std::string::npos) << Run.Err;
}

INSTANTIATE_TEST_SUITE_P(Locales, ProgramCodeset, testing::ValuesIn(kCodesetCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

class RussianLocale : public CliTest {};

TEST_F(RussianLocale, KeepsJsonLogLinesAndOutcomes) {
  StartSim(kPort, {"--no-upper"});
  const std::vector<std::string> Commands = {"--com", std::to_string(kPort), "--keep-going", "status", "test-upper"};
  std::vector<std::string> Json = Commands;
  Json.insert(Json.begin(), "--json");
  TCliRun EnglishText, EnglishJson, RussianText, RussianJson;
  {
    const TLocale Locale = TLocale::English();
    EnglishText = RunCli(Commands);
    EnglishJson = RunCli(Json);
  }
  {
    const TLocale Locale = TLocale::Russian();
    RussianText = RunCli(Commands);
    RussianJson = RunCli(Json);
  }
  // The missing upper cassette makes the test a device error: exit status 1.
  EXPECT_EQ(EnglishText.Status, 1) << EnglishText.Err;
  EXPECT_EQ(RussianText.Status, 1) << RussianText.Err;
  EXPECT_EQ(RussianJson.Status, 1) << RussianJson.Err;
  EXPECT_EQ(RussianText.Out, EnglishText.Out);
  EXPECT_EQ(JsonObjects(RussianJson), JsonObjects(EnglishJson));
  const std::vector<nlohmann::json> Objects = JsonObjects(RussianJson);
  ASSERT_FALSE(Objects.empty());
  EXPECT_EQ(Objects.back().value("outcome", ""), "device-error") << Objects.back();
  // The journal's line is for a person: it follows the locale.
  EXPECT_NE(EnglishText.Err.find("kesmar-cli: journal "), std::string::npos) << EnglishText.Err;
  EXPECT_NE(RussianText.Err.find("kesmar-cli: журнал "), std::string::npos) << RussianText.Err;
}

}  // namespace
