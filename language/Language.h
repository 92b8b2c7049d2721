#pragma once
// The language of the texts the programs add around the window's fixed ones
// (status line, dialogs, notices, the command line's messages and help, the
// journal's notes): Russian for a Russian-speaking user, English otherwise.
// The window's fixed captions and the log lines never change with it.

enum class TLanguage { English, Russian };

// A POSIX locale's variables; null stands for one that is not set.
struct TLocaleVariables {
  const char* LcAll = nullptr;
  const char* LcCtype = nullptr;
  const char* LcMessages = nullptr;
  const char* Lang = nullptr;
};

// The language a POSIX locale asks for: Russian where the messages' locale
// (LC_ALL, else LC_MESSAGES, else LANG, the first one set and not empty) is
// Russian ("ru_RU.UTF-8", "ru_UA.UTF-8" and "ru.UTF-8@x" are) and the
// characters' locale (LC_ALL, else LC_CTYPE, else LANG) writes UTF-8, as the
// texts are written: under another codeset (ru_RU.KOI8-R, ru_RU.CP1251, or
// ru_RU with its own ISO-8859-5) they would show garbled.
TLanguage LanguageOfLocale(const TLocaleVariables& Locale);

// The user's language: the locale's on Linux, the user interface language
// on Windows.
TLanguage UserLanguage();

// What a program calls first: Tr speaks the user's language, and where that
// is Russian on Linux, so do the system's own messages inside its sentences
// (strerror's "Файл существует"), in the locale's codeset. Only the
// messages' and the characters' locale follow the user's: numbers, times and
// the rest stay as the C locale writes them.
void UseUserLanguage();

// The language Tr translates into; English until a program chooses.
TLanguage LanguageInUse();
void UseLanguage(TLanguage Language);
