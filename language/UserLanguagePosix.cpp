#include <cstdlib>

#include "Language.h"

TLanguage UserLanguage() {
  return LanguageOfLocale({.LcAll = std::getenv("LC_ALL"),
                           .LcCtype = std::getenv("LC_CTYPE"),
                           .LcMessages = std::getenv("LC_MESSAGES"),
                           .Lang = std::getenv("LANG")});
}
