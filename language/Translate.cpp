/*
 * Looks the English text up in a catalogue parsed once, falls back to the English itself, and then
 * fills the numbered placeholders.
 */
#include "Translate.h"

#include "Language.h"

// The contents of language/ru/*.po, joined at build time.
extern const char* const KesmarRussianCatalogue;

const TCatalogue& RussianCatalogue() {
  // Parsed at the first call and kept, so pointers from Find stay valid while the program runs.
  static const TCatalogue Catalogue(KesmarRussianCatalogue);
  return Catalogue;
}

std::string Tr(std::string_view English) {
  if (LanguageInUse() == TLanguage::Russian) {
    if (const std::string* Russian = RussianCatalogue().Find(English)) return *Russian;
  }
  return std::string(English);
}

std::string Tr(std::string_view English, std::initializer_list<std::string_view> Values) {
  return FillPlaceholders(Tr(English), Values);
}

namespace {
// The number n of a placeholder "{n}" that starts Text, or 0.
std::size_t PlaceholderNumber(std::string_view Text) {
  if (Text.size() < 3 || Text[0] != '{' || Text[1] < '1' || Text[1] > '9') return 0;
  std::size_t Number = 0, At = 1;
  // Reads two digits at most: "{12}" gives 12, while "{123}" meets '3' where the brace should be
  // and gives 0.
  for (; At < Text.size() && At <= 2 && Text[At] >= '0' && Text[At] <= '9'; ++At)
    Number = Number * 10 + (Text[At] - '0');
  return At < Text.size() && Text[At] == '}' ? Number : 0;
}
}  // namespace

std::string FillPlaceholders(std::string_view Text, std::initializer_list<std::string_view> Values) {
  std::string Filled;
  Filled.reserve(Text.size());
  for (std::size_t At = 0; At < Text.size(); ++At) {
    const std::size_t Number = PlaceholderNumber(Text.substr(At));
    if (Number >= 1 && Number <= Values.size()) {
      Filled += *(Values.begin() + (Number - 1));
      // The loop's own step then passes the brace. Inserted values are not searched, so a "{2}"
      // inside one stays.
      At = Text.find('}', At);
      continue;
    }
    Filled += Text[At];
  }
  return Filled;
}
