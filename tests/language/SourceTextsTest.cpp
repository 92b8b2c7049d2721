/*
 * A short made-up source with joined, escaped, raw and non-literal arguments checks which texts
 * TextsOfSource finds and where it places them.
 */
#include <gtest/gtest.h>

#include "SourceTexts.h"

TEST(SourceTexts, FindsLiteralTextsOfTrAndTrLaterOnly) {
  const std::string Source =
      "auto A = Tr(\"Port: not open\");\n"
      "auto B = Tr(\"Joined \"\n"
      "            \"over \\\"lines\\\"\\n\", {Value});\n"
      "const char* C = TrLater(\"In a table\");\n"
      "auto D = Tr(Row.Help);\n"
      "auto E = QObject::tr(\"Qt's own\");\n"
      "auto F = Tr(R\"(raw \"text\")\");\n";
  const std::vector<TSourceText> Texts = TextsOfSource(Source, "x.cpp");
  ASSERT_EQ(Texts.size(), 4u);
  EXPECT_EQ(Texts[0].Text, "Port: not open");
  EXPECT_EQ(Texts[0].Where, "x.cpp:1");
  EXPECT_EQ(Texts[1].Text, "Joined over \"lines\"\n");
  EXPECT_EQ(Texts[1].Where, "x.cpp:2");
  EXPECT_EQ(Texts[2].Text, "raw \"text\"");
  EXPECT_EQ(Texts[3].Text, "In a table");
}
