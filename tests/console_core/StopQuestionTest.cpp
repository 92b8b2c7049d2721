// Which language the question on closing during a command takes, from the
// locale's name and from the environment as the C library reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "StopQuestion.h"

namespace {

struct TLocaleCase {
  const char* Name;
  const char* Locale;
  TOperatorLanguage Language;
};

const TLocaleCase kLocales[] = {
    {"RussianUtf8", "ru_RU.UTF-8", TOperatorLanguage::Russian},
    {"RussianOfUkraine", "ru_UA.UTF-8", TOperatorLanguage::Russian},
    {"RussianAlone", "ru", TOperatorLanguage::Russian},
    {"RussianWithCodeset", "ru.KOI8-R", TOperatorLanguage::Russian},
    {"RussianTag", "ru-RU", TOperatorLanguage::Russian},
    {"Ukrainian", "uk_UA.UTF-8", TOperatorLanguage::English},
    {"Ruthenian", "rue_UA", TOperatorLanguage::English},
    {"English", "en_GB.UTF-8", TOperatorLanguage::English},
    {"C", "C", TOperatorLanguage::English},
    {"Empty", "", TOperatorLanguage::English},
};

class LocaleName : public testing::TestWithParam<TLocaleCase> {};

TEST_P(LocaleName, GivesTheQuestionsLanguage) { EXPECT_EQ(LanguageOfLocale(GetParam().Locale), GetParam().Language); }

INSTANTIATE_TEST_SUITE_P(StopQuestion, LocaleName, testing::ValuesIn(kLocales),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TEnvironmentCase {
  const char* Name;
  std::map<std::string, std::string> Set;  // the rest of LC_ALL, LC_MESSAGES, LANG unset
  TOperatorLanguage Language;
};

const TEnvironmentCase kEnvironments[] = {
    {"NothingSet", {}, TOperatorLanguage::English},
    {"LangAlone", {{"LANG", "ru_RU.UTF-8"}}, TOperatorLanguage::Russian},
    {"MessagesOverLang", {{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, TOperatorLanguage::English},
    {"AllOverMessages", {{"LC_MESSAGES", "en_US.UTF-8"}, {"LC_ALL", "ru_RU.UTF-8"}}, TOperatorLanguage::Russian},
    {"EmptyCountsAsUnset", {{"LC_ALL", ""}, {"LANG", "ru_RU.UTF-8"}}, TOperatorLanguage::Russian},
};

class Environment : public testing::TestWithParam<TEnvironmentCase> {
 protected:
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  void SetUp() override {
    for (const char* Variable : kVariables)
      if (const char* Value = std::getenv(Variable)) FSaved[Variable] = Value;
  }
  void TearDown() override {
    for (const char* Variable : kVariables) {
      const auto Saved = FSaved.find(Variable);
      if (Saved == FSaved.end())
        ::unsetenv(Variable);
      else
        ::setenv(Variable, Saved->second.c_str(), 1);
    }
  }
  std::map<std::string, std::string> FSaved;
};

TEST_P(Environment, PicksTheLanguageAsTheCLibraryDoes) {
  for (const char* Variable : kVariables) ::unsetenv(Variable);
  for (const auto& [Variable, Value] : GetParam().Set) ::setenv(Variable.c_str(), Value.c_str(), 1);
  EXPECT_EQ(LanguageFromEnvironment(), GetParam().Language);
}

INSTANTIATE_TEST_SUITE_P(StopQuestion, Environment, testing::ValuesIn(kEnvironments),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
