#include "Language.h"

#include <atomic>
#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

std::atomic<TLanguage> GLanguage{TLanguage::English};

// The first of Values that is set and not empty; empty when none is.
std::string_view FirstSet(std::initializer_list<const char*> Values) {
  for (const char* Value : Values)
    if (Value != nullptr && *Value != '\0') return Value;
  return {};
}

bool IsRussian(std::string_view Locale) {
  return Locale.starts_with("ru") &&
         (Locale.size() == 2 || std::string_view("_.@").find(Locale[2]) != std::string_view::npos);
}

// Whether Locale names UTF-8 as its codeset, however written ("UTF-8",
// "utf8"). A name without one has the locale's own (ISO-8859-5 for ru_RU),
// and C and POSIX have ASCII.
bool WritesUtf8(std::string_view Locale) {
  const size_t Dot = Locale.find('.');
  if (Dot == std::string_view::npos) return false;
  std::string_view Codeset = Locale.substr(Dot + 1);
  Codeset = Codeset.substr(0, Codeset.find('@'));
  std::string Plain;
  for (const char Character : Codeset)
    if (Character != '-' && Character != '_')
      Plain += static_cast<char>(std::tolower(static_cast<unsigned char>(Character)));
  return Plain == "utf8";
}

}  // namespace

TLanguage LanguageOfLocale(const TLocaleVariables& Locale) {
  const bool Russian = IsRussian(FirstSet({Locale.LcAll, Locale.LcMessages, Locale.Lang}));
  const bool Utf8 = WritesUtf8(FirstSet({Locale.LcAll, Locale.LcCtype, Locale.Lang}));
  return Russian && Utf8 ? TLanguage::Russian : TLanguage::English;
}

TLanguage LanguageInUse() { return GLanguage.load(); }

void UseLanguage(TLanguage Language) { GLanguage.store(Language); }
