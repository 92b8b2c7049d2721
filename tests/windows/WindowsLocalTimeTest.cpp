// The driver's clock on Windows: the local time as days since 1899-12-30,
// checked against the system's own conversion to that same day count.
#include <gtest/gtest.h>
#include <windows.h>

// Needs the types of windows.h.
#include <oleauto.h>

#include "WindowsLocalTime.h"

namespace {

struct TCase {
  const char* Name;
  SYSTEMTIME Time;  // year, month, day of week, day, hour, minute, second, ms
};

const TCase kCases[] = {
    {"DayZero", {1899, 12, 6, 30, 0, 0, 0, 0}},
    {"LeapDay2000", {2000, 2, 2, 29, 23, 59, 59, 0}},
    {"NoonOfANewYear", {2027, 1, 5, 1, 12, 0, 0, 0}},
    {"LastSecondOfACentury", {2099, 12, 4, 31, 23, 59, 59, 0}},
};

class WindowsLocalTime : public testing::TestWithParam<TCase> {};

TEST_P(WindowsLocalTime, WholeSecondsMatchTheSystemsDayCount) {
  SYSTEMTIME Time = GetParam().Time;
  double Expected = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&Time, &Expected));
  EXPECT_NEAR(DaysSince18991230(Time), Expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Days, WindowsLocalTime, testing::ValuesIn(kCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(WindowsLocalTime, MillisecondsAddTheirPartOfADay) {
  SYSTEMTIME Time{2026, 12, 2, 15, 9, 30, 15, 250};
  double WholeSeconds = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&Time, &WholeSeconds));
  EXPECT_NEAR(DaysSince18991230(Time) - WholeSeconds, 0.250 / 86400.0, 1e-10);
}

}  // namespace
