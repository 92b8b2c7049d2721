#include <gtest/gtest.h>

#include "Language.h"

struct TLocaleCase {
  const char* LcAll;
  const char* LcMessages;
  const char* Lang;
  TLanguage Expected;
};

TEST(Language, IsTakenFromTheFirstLocaleVariableSet) {
  // clang-format off
  const TLocaleCase Cases[] = {
    {nullptr, nullptr, nullptr, TLanguage::English},
    {nullptr, nullptr, "ru_RU.UTF-8", TLanguage::Russian},
    {nullptr, nullptr, "ru", TLanguage::Russian},
    {nullptr, nullptr, "ru_UA.KOI8-U", TLanguage::Russian},
    {nullptr, nullptr, "ru@petr1708", TLanguage::Russian},
    {nullptr, nullptr, "run", TLanguage::English},  // not a Russian locale, only starts alike
    {nullptr, nullptr, "en_US.UTF-8", TLanguage::English},
    {nullptr, nullptr, "C.UTF-8", TLanguage::English},
    {nullptr, "ru_RU.UTF-8", "en_GB.UTF-8", TLanguage::Russian},  // LC_MESSAGES before LANG
    {nullptr, "en_GB.UTF-8", "ru_RU.UTF-8", TLanguage::English},
    {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", TLanguage::English},      // LC_ALL before both
    {"ru_RU.UTF-8", "en_GB.UTF-8", nullptr, TLanguage::Russian},
    {"", "", "ru_RU.UTF-8", TLanguage::Russian},                  // empty counts as not set
  };
  // clang-format on
  for (const TLocaleCase& Case : Cases) {
    EXPECT_EQ(LanguageOfLocale(Case.LcAll, Case.LcMessages, Case.Lang), Case.Expected)
        << (Case.LcAll ? Case.LcAll : "-") << " " << (Case.LcMessages ? Case.LcMessages : "-") << " "
        << (Case.Lang ? Case.Lang : "-");
  }
}
