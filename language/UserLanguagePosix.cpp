/*
 * Takes the language from the environment's locale variables and passes it on to Tr and the C
 * library.
 */
#include <clocale>
#include <cstdlib>

#include "Language.h"

TLanguage UserLanguage() {
  return LanguageOfLocale({.LcAll = std::getenv("LC_ALL"),
                           .LcCtype = std::getenv("LC_CTYPE"),
                           .LcMessages = std::getenv("LC_MESSAGES"),
                           .Lang = std::getenv("LANG")});
}

void UseUserLanguage() {
  const TLanguage Language = UserLanguage();
  UseLanguage(Language);
  // English sentences keep the system's messages English too.
  if (Language == TLanguage::Russian) {
    // The empty name means the environment's locale; if that is not installed, the current one
    // stays.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
  }
}
