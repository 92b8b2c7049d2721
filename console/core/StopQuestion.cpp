#include "StopQuestion.h"

#include <cstdlib>

const char* StopQuestionText(TOperatorLanguage Language) {
  if (Language == TOperatorLanguage::Russian)
    return "Команда ещё ждёт ответа диспенсера. Прервать ожидание и закрыть окно?\n\n"
           "Диспенсер мог уже начать её выполнять.";
  return "A command is still waiting for the dispenser's reply. Stop waiting and close the window?\n\n"
         "The dispenser may already be carrying it out.";
}

TOperatorLanguage LanguageOfLocale(std::string_view Name) {
  const bool Russian = Name.substr(0, 2) == "ru" &&
                       (Name.size() == 2 || Name[2] == '_' || Name[2] == '-' || Name[2] == '.' || Name[2] == '@');
  return Russian ? TOperatorLanguage::Russian : TOperatorLanguage::English;
}

TOperatorLanguage LanguageFromEnvironment() {
  for (const char* Variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* Value = std::getenv(Variable); Value != nullptr && *Value != '\0') return LanguageOfLocale(Value);
  return TOperatorLanguage::English;
}
