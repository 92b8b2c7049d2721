#include <windows.h>

#include "Language.h"

TLanguage UserLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN ? TLanguage::Russian : TLanguage::English;
}
