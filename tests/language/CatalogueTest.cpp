/*
 * Small catalogues in gettext's msgid/msgstr form are built from string literals, then queried:
 * Find gives a pointer to the translation, or null where there is no usable entry, and Problems
 * lists unreadable lines by number. The last two tests turn to FillPlaceholders and Tr. Tr answers
 * in the language last set by UseLanguage, so the order of steps matters there.
 */
#include <gtest/gtest.h>

#include "Catalogue.h"
#include "Language.h"
#include "Translate.h"

// The \r before one line's end must not count as stray text. A text may be spread over several
// quoted lines, the first of them empty. The header and the entry with an empty msgstr are left
// out without being problems.
TEST(Catalogue, ReadsEntriesCommentsContinuedLinesAndEscapes) {
  const TCatalogue Catalogue(
      "# a translator's comment\n"
      "msgid \"\"\n"
      "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\n"
      "msgid \"Port: not open\"\n"
      "msgstr \"Порт: не открыт\"\r\n"
      "msgid \"Two \"\n"
      "  \"lines\\n\\\"quoted\\\"\\t\\\\\"\n"
      "msgstr \"\"\n"
      "\"Две \"\n"
      "\"строки\"\n"
      "msgid \"Not yet translated\"\n"
      "msgstr \"\"\n");
  EXPECT_TRUE(Catalogue.Problems().empty());
  // Ends the test on null, since the next line dereferences the result.
  ASSERT_NE(Catalogue.Find("Port: not open"), nullptr);
  EXPECT_EQ(*Catalogue.Find("Port: not open"), "Порт: не открыт");
  ASSERT_NE(Catalogue.Find("Two lines\n\"quoted\"\t\\"), nullptr);
  EXPECT_EQ(*Catalogue.Find("Two lines\n\"quoted\"\t\\"), "Две строки");
  EXPECT_EQ(Catalogue.Find("Not yet translated"), nullptr);
  EXPECT_EQ(Catalogue.Find(""), nullptr);  // the header is no entry
}

// A translator marks an entry "fuzzy" until it is reviewed: like gettext,
// the programs then say the English text.
TEST(Catalogue, LeavesFuzzyEntriesOut) {
  const TCatalogue Catalogue(
      "msgid \"Reviewed\"\n"
      "msgstr \"Проверено\"\n"
      "#, fuzzy\n"
      "msgid \"Guessed\"\n"
      "msgstr \"Наугад\"\n"
      "# a comment\n"
      "#, c-format, fuzzy\n"
      "msgid \"Guessed too\"\n"
      "msgstr \"Тоже наугад\"\n"
      "#, c-format\n"
      "msgid \"Flagged\"\n"
      "msgstr \"С пометкой\"\n");
  EXPECT_TRUE(Catalogue.Problems().empty());
  ASSERT_NE(Catalogue.Find("Reviewed"), nullptr);
  EXPECT_EQ(Catalogue.Find("Guessed"), nullptr);
  EXPECT_EQ(Catalogue.Find("Guessed too"), nullptr);
  ASSERT_NE(Catalogue.Find("Flagged"), nullptr);
  EXPECT_EQ(*Catalogue.Find("Flagged"), "С пометкой");
}

TEST(Catalogue, ReportsLinesItCannotReadAndLeavesTheirEntryOut) {
  const TCatalogue Catalogue(
      "msgid \"Broken\"\n"
      "msgstr \"unclosed\n"
      "msgid \"Orphan\"\n"
      "stray words\n"
      "msgstr \"Сирота\"\n"
      "msgstr \"without its msgid\"\n"
      "msgid \"Kept\"\n"
      "msgstr \"Сохранён\"\n"
      "msgid \"Kept\"\n"
      "msgstr \"Второй\"\n");
  EXPECT_EQ(Catalogue.Find("Broken"), nullptr);
  ASSERT_NE(Catalogue.Find("Kept"), nullptr);
  EXPECT_EQ(*Catalogue.Find("Kept"), "Сохранён");
  ASSERT_EQ(Catalogue.Problems().size(), 4u);
  EXPECT_EQ(Catalogue.Problems()[0], "line 2: not one quoted text");
  EXPECT_EQ(Catalogue.Problems()[1], "line 4: not one quoted text");
  EXPECT_EQ(Catalogue.Problems()[2], "line 6: msgstr without its msgid");
  EXPECT_EQ(Catalogue.Problems()[3], "line 9: a second entry for \"Kept\"");
}

TEST(Translate, FillsNumberedPlaceholdersInAnyOrderAndLeavesOtherBraces) {
  EXPECT_EQ(FillPlaceholders("{2} before {1}", {"one", "two"}), "two before one");
  // With two values {3} has nothing to take, and numbering starts at 1, so {0} stays too.
  EXPECT_EQ(FillPlaceholders("{1}{1} {3} {} {x} {0} {", {"a", "b"}), "aa {3} {} {x} {0} {");
  EXPECT_EQ(FillPlaceholders("{1}", {"{2}", "b"}), "{2}");  // a value is not filled again
}

TEST(Translate, FollowsTheLanguageInUseAndKeepsEnglishWithoutAnEntry) {
  ASSERT_NE(RussianCatalogue().Find("Port: not open"), nullptr);
  UseLanguage(TLanguage::Russian);
  EXPECT_EQ(Tr("Port: not open"), *RussianCatalogue().Find("Port: not open"));
  EXPECT_EQ(Tr("A text nobody entered"), "A text nobody entered");
  // Going back to English also keeps Russian from leaking into tests that run later in this
  // process.
  UseLanguage(TLanguage::English);
  EXPECT_EQ(Tr("Port: not open"), "Port: not open");
}
