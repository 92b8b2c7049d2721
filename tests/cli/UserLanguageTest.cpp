// kesmar-cli and kesmar-sim as programs in a Russian locale (LANG, with
// LC_ALL and LC_MESSAGES unset) and in the C locale: their help and usage
// messages follow the locale, while what scripts read (command words,
// outcome names, JSON, log lines, exit statuses) stays the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "CliFixture.h"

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
     {"--progress-every S", "--duration TIME"}},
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
     {"--odd-answer K[:HEX]", "--reject-rate R"}},
    {"SimUnknownOption",
     TProgram::Sim,
     {"--bogus"},
     1,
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
