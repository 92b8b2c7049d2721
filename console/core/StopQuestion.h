#pragma once
// The question a window asks when the operator closes it while a command
// runs, in the operator's language: Russian or English.
#include <string_view>

enum class TOperatorLanguage { English, Russian };

// "Stop waiting and close the window?", UTF-8.
const char* StopQuestionText(TOperatorLanguage Language);

// The language of a locale name: "ru_RU.UTF-8", "ru-RU" and "ru" are Russian;
// everything else ("C", "en_GB.UTF-8", empty) is English.
TOperatorLanguage LanguageOfLocale(std::string_view Name);

// The language of messages by the environment, as the C library picks it:
// LC_ALL, else LC_MESSAGES, else LANG, the first that is set and not empty.
TOperatorLanguage LanguageFromEnvironment();
