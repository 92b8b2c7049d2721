// The time JSON output carries: local time to the millisecond, with the
// zone's offset from UTC, half-hour and western zones included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "Timestamp.h"

namespace {

struct TZoneCase {
  const char* Name;
  const char* Zone;  // a POSIX TZ value, which needs no zone database
  const char* Expected;
};

void PrintTo(const TZoneCase& Case, std::ostream* Out) { *Out << Case.Name << " (TZ=" << Case.Zone << ")"; }

class LocalTimestampTest : public testing::TestWithParam<TZoneCase> {
 protected:
  void SetUp() override {
    if (const char* Saved = std::getenv("TZ")) FSaved = Saved;
    ::setenv("TZ", GetParam().Zone, 1);
    ::tzset();
  }
  void TearDown() override {
    if (FSaved)
      ::setenv("TZ", FSaved->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> FSaved;
};

TEST_P(LocalTimestampTest, CarriesTheZonesOffset) {
  // 2026-12-15 09:31:02.123 UTC
  const auto At = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797327062123));
  EXPECT_EQ(LocalTimestamp(At), GetParam().Expected);
}

const TZoneCase kZones[] = {
    {"Utc", "UTC0", "2026-12-15T09:31:02.123+00:00"},
    {"EastOnTheHour", "CET-1", "2026-12-15T10:31:02.123+01:00"},
    {"EastOnTheHalfHour", "IST-5:30", "2026-12-15T15:01:02.123+05:30"},
    {"WestOnTheHalfHour", "NST3:30", "2026-12-15T06:01:02.123-03:30"},
    {"WestAcrossMidnight", "HST10", "2026-12-14T23:31:02.123-10:00"},
};

INSTANTIATE_TEST_SUITE_P(Zones, LocalTimestampTest, testing::ValuesIn(kZones),
                         [](const testing::TestParamInfo<TZoneCase>& Info) { return Info.param.Name; });

}  // namespace
