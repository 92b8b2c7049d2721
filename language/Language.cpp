#include "Language.h"

#include <atomic>
#include <string_view>

namespace {
std::atomic<TLanguage> GLanguage{TLanguage::English};
}

TLanguage LanguageOfLocale(const char* LcAll, const char* LcMessages, const char* Lang) {
  for (const char* Value : {LcAll, LcMessages, Lang}) {
    if (Value == nullptr || *Value == '\0') continue;
    const std::string_view Locale(Value);
    const bool Russian = Locale.starts_with("ru") &&
                         (Locale.size() == 2 || std::string_view("_.@").find(Locale[2]) != std::string_view::npos);
    return Russian ? TLanguage::Russian : TLanguage::English;
  }
  return TLanguage::English;
}

TLanguage LanguageInUse() { return GLanguage.load(); }

void UseLanguage(TLanguage Language) { GLanguage.store(Language); }
