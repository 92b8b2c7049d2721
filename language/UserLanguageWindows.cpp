#include <windows.h>

#include "Language.h"

TLanguage UserLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN ? TLanguage::Russian : TLanguage::English;
}

// The system's messages are in the user interface language already.
void UseUserLanguage() { UseLanguage(UserLanguage()); }
