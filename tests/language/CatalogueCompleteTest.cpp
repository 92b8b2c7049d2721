// The Russian catalogue the programs carry: read without a problem, and each
// translation fills the same placeholders as its English text. That every
// text the sources say has an entry, and no entry is left over, the gettext
// tools check (check-catalogue.sh).
#include <gtest/gtest.h>

#include <set>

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

}  // namespace

TEST(RussianCatalogue, IsReadWithoutProblems) {
  for (const std::string& Problem : RussianCatalogue().Problems()) ADD_FAILURE() << Problem;
}

TEST(RussianCatalogue, FillsTheSamePlaceholdersAsTheEnglishText) {
  ASSERT_FALSE(RussianCatalogue().Entries().empty());
  for (const auto& [English, Russian] : RussianCatalogue().Entries())
    EXPECT_EQ(Placeholders(Russian), Placeholders(English)) << "\"" << English << "\"";
}
