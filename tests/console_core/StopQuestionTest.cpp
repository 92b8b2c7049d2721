// The question on closing during a command, in the language in use: the
// Russian one comes from the catalogue, blank line and all.
#include <gtest/gtest.h>

#include "Language.h"
#include "StopQuestion.h"

namespace {

struct TQuestionCase {
  const char* Name;
  TLanguage Language;
  const char* Question;
};

const TQuestionCase kQuestions[] = {
    {"English", TLanguage::English,
     "A command is still waiting for the dispenser's reply. Stop waiting and close the window?\n\n"
     "The dispenser may already be carrying it out."},
    {"Russian", TLanguage::Russian,
     "Команда ещё ждёт ответа диспенсера. Прервать ожидание и закрыть окно?\n\n"
     "Диспенсер мог уже начать её выполнять."},
};

class StopQuestion : public testing::TestWithParam<TQuestionCase> {
 protected:
  void TearDown() override { UseLanguage(TLanguage::English); }
};

TEST_P(StopQuestion, IsAskedInTheLanguageInUse) {
  UseLanguage(GetParam().Language);
  EXPECT_EQ(StopQuestionText(), GetParam().Question);
}

INSTANTIATE_TEST_SUITE_P(Window, StopQuestion, testing::ValuesIn(kQuestions),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
