/*
 * A table of locale settings is run through LanguageOfLocale, one test per row, and the language
 * it picks is compared with the expected one. The rows cover two separate questions: which
 * variable names the language, and which one names the codeset.
 */
#include <gtest/gtest.h>

#include "Language.h"

namespace {

struct TLocaleCase {
  const char* Name;
  TLocaleVariables Locale;
  TLanguage Expected;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in failure
// messages instead of its raw bytes.
void PrintTo(const TLocaleCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The language comes from the first non-empty of LcAll, LcMessages and Lang, the codeset from the
// first of LcAll, LcCtype and Lang. So LcMessages ru_RU.KOI8-R with LcCtype C.UTF-8 gives Russian,
// while LcMessages ru_RU.UTF-8 alone gives English, as its own codeset is not consulted.
// Designated initializers must follow the order in which the fields are declared.
const TLocaleCase kLocaleCases[] = {
    {"NothingSet", {}, TLanguage::English},
    {"RussianLang", {.Lang = "ru_RU.UTF-8"}, TLanguage::Russian},
    {"RussianOfUkraine", {.Lang = "ru_UA.UTF-8"}, TLanguage::Russian},
    {"LanguageAlone", {.Lang = "ru.UTF-8"}, TLanguage::Russian},
    {"WithAModifier", {.Lang = "ru_RU.UTF-8@petr1708"}, TLanguage::Russian},
    {"CodesetWrittenShort", {.Lang = "ru_RU.utf8"}, TLanguage::Russian},
    {"OnlyStartsAlike", {.Lang = "run.UTF-8"}, TLanguage::English},
    {"English", {.Lang = "en_US.UTF-8"}, TLanguage::English},
    {"C", {.Lang = "C.UTF-8"}, TLanguage::English},
    {"MessagesBeforeLang", {.LcMessages = "ru_RU.UTF-8", .Lang = "en_GB.UTF-8"}, TLanguage::Russian},
    {"EnglishMessagesBeforeLang", {.LcMessages = "en_GB.UTF-8", .Lang = "ru_RU.UTF-8"}, TLanguage::English},
    {"LcAllBeforeBoth", {.LcAll = "C", .LcMessages = "ru_RU.UTF-8", .Lang = "ru_RU.UTF-8"}, TLanguage::English},
    {"RussianLcAll", {.LcAll = "ru_RU.UTF-8", .LcMessages = "en_GB.UTF-8"}, TLanguage::Russian},
    {"EmptyCountsAsNotSet", {.LcAll = "", .LcMessages = "", .Lang = "ru_RU.UTF-8"}, TLanguage::Russian},
    // The texts are UTF-8: Russian only where the characters' locale writes it.
    {"Koi8r", {.Lang = "ru_RU.KOI8-R"}, TLanguage::English},
    {"Cp1251", {.LcAll = "ru_RU.CP1251"}, TLanguage::English},
    {"Koi8u", {.Lang = "ru_UA.KOI8-U"}, TLanguage::English},
    {"NoCodesetNamed", {.Lang = "ru_RU"}, TLanguage::English},
    {"NoCodesetAtAll", {.Lang = "ru"}, TLanguage::English},
    {"CharactersOfAnotherCodeset", {.LcCtype = "ru_RU.KOI8-R", .Lang = "ru_RU.UTF-8"}, TLanguage::English},
    {"CharactersOfUtf8", {.LcCtype = "C.UTF-8", .LcMessages = "ru_RU.KOI8-R"}, TLanguage::Russian},
    {"CharactersOfAsciiUnderRussianMessages", {.LcMessages = "ru_RU.UTF-8"}, TLanguage::English},
    {"LcAllSetsTheCodesetToo", {.LcAll = "ru_RU.UTF-8", .LcCtype = "ru_RU.KOI8-R"}, TLanguage::Russian},
};

class LocaleLanguage : public testing::TestWithParam<TLocaleCase> {};

TEST_P(LocaleLanguage, IsRussianWhereTheLocaleAsksForItInUtf8) {
  EXPECT_EQ(LanguageOfLocale(GetParam().Locale), GetParam().Expected);
}

// The row names become test names, so they must be unique and hold nothing but letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Locales, LocaleLanguage, testing::ValuesIn(kLocaleCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
