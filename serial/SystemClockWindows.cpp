/*
 * Turns the local wall clock into a day count: calendar subtraction gives the whole days, the time
 * of day the fraction.
 */
#include <chrono>

#include "SystemClock.h"
#include "WindowsLocalTime.h"

double DaysSince18991230(const SYSTEMTIME& Time) {
  using namespace std::chrono;
  constexpr sys_days kEpoch = year{1899} / December / 30;
  const sys_days Day = year{Time.wYear} / month{Time.wMonth} / day{Time.wDay};
  const long long Milliseconds = ((Time.wHour * 60LL + Time.wMinute) * 60 + Time.wSecond) * 1000 + Time.wMilliseconds;
  // Noon on 1899-12-31 gives 1 + 43,200,000 / 86,400,000 = 1.5.
  return static_cast<double>((Day - kEpoch).count()) + static_cast<double>(Milliseconds) / 86'400'000.0;
}

double TSystemClock::Now() {
  SYSTEMTIME Local{};
  GetLocalTime(&Local);
  return DaysSince18991230(Local);
}
