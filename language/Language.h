#pragma once
// The language of the texts the programs add around the window's fixed ones
// (status line, dialogs, notices, the command line's messages and help, the
// journal's notes): Russian for a Russian-speaking user, English otherwise.
// The window's fixed captions and the log lines never change with it.

enum class TLanguage { English, Russian };

// The language a POSIX locale asks for: LC_ALL, else LC_MESSAGES, else LANG,
// the first one set and not empty ("ru_RU.UTF-8", "ru", "ru_UA" and "ru@x" are
// Russian). Null stands for a variable that is not set.
TLanguage LanguageOfLocale(const char* LcAll, const char* LcMessages, const char* Lang);

// The user's language: the locale's on Linux, the user interface language
// on Windows.
TLanguage UserLanguage();

// The language Tr translates into; English until a program chooses.
TLanguage LanguageInUse();
void UseLanguage(TLanguage Language);
