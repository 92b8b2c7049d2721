// The log-line rule without a window, as the command line and the Windows
// window use it: the error prefix exactly on 101..109, the text kept byte for
// byte.
#include <gtest/gtest.h>

#include "LogLine.h"

namespace {

struct TLogLineCase {
  const char* Name;
  int32_t Code;
  std::string Text;
  std::string Line;
};

const TLogLineCase kLogLineCases[] = {
    {"below_errors", 100, "Не задан номер COM порта", "100 : Не задан номер COM порта"},
    {"first_error", 101, "x", "Ошибка : 101 : x"},
    {"last_error", 109, "y", "Ошибка : 109 : y"},
    {"above_errors", 110, "Error couse: Good", "110 : Error couse: Good"},
    {"negative", -5, "minus", "-5 : minus"},
    {"empty_error_text", 106, "", "Ошибка : 106 : "},
    {"control_bytes_kept", 2, " 2\n%0x\x01", "2 :  2\n%0x\x01"},
};

class LogLineTest : public testing::TestWithParam<TLogLineCase> {};

TEST_P(LogLineTest, ShowsCodeAndText) { EXPECT_EQ(LogLine(GetParam().Code, GetParam().Text), GetParam().Line); }

INSTANTIATE_TEST_SUITE_P(Codes, LogLineTest, testing::ValuesIn(kLogLineCases),
                         [](const testing::TestParamInfo<TLogLineCase>& Case) { return Case.param.Name; });

}  // namespace
