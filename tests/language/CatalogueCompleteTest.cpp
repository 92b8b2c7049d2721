// Every text the programs add has its Russian entry, with the same
// placeholders, and the catalogue holds nothing the programs no longer say.
#include <gtest/gtest.h>

#include <set>

#include "SourceTexts.h"
#include "Translate.h"

namespace {

std::multiset<std::string> Placeholders(const std::string& Text) {
  std::multiset<std::string> Found;
  for (std::size_t Open = Text.find('{'); Open != std::string::npos; Open = Text.find('{', Open + 1)) {
    const std::size_t Close = Text.find('}', Open);
    if (Close != std::string::npos && Close > Open + 1 && Close - Open <= 3 &&
        Text.find_first_not_of("0123456789", Open + 1) == Close) {
      Found.insert(Text.substr(Open, Close - Open + 1));
    }
  }
  return Found;
}

const std::vector<TSourceText>& ProgramTexts() {
  static const std::vector<TSourceText> Texts =
      TextsUnder(KESMAR_SOURCE_DIR, {"dispenser", "journal", "session", "cli", "console", "simulator"});
  return Texts;
}

}  // namespace

TEST(RussianCatalogue, IsReadWithoutProblems) {
  for (const std::string& Problem : RussianCatalogue().Problems()) ADD_FAILURE() << Problem;
}

TEST(RussianCatalogue, HasEveryTextTheProgramsAddWithItsPlaceholders) {
  ASSERT_FALSE(ProgramTexts().empty());
  for (const TSourceText& Text : ProgramTexts()) {
    const std::string* Russian = RussianCatalogue().Find(Text.Text);
    if (Russian == nullptr) {
      ADD_FAILURE() << Text.Where << ": no Russian entry for \"" << Text.Text << "\"";
      continue;
    }
    EXPECT_EQ(Placeholders(*Russian), Placeholders(Text.Text)) << Text.Where << ": \"" << Text.Text << "\"";
  }
}

TEST(RussianCatalogue, HoldsOnlyTextsTheProgramsStillSay) {
  std::set<std::string, std::less<>> Said;
  for (const TSourceText& Text : ProgramTexts()) Said.insert(Text.Text);
  for (const auto& [English, Russian] : RussianCatalogue().Entries()) {
    EXPECT_TRUE(Said.contains(English)) << "no program says \"" << English << "\" any more";
  }
}
