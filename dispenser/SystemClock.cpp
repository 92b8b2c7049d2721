#include "SystemClock.h"

#include <sys/time.h>

#include <ctime>

double TSystemClock::Now() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // Days from 1899-12-30 to 1970-01-01; the local offset makes it local time.
  constexpr double kEpochDays = 25569.0;
  const long long localSeconds = static_cast<long long>(now.tv_sec) + local.tm_gmtoff;
  const long long milliseconds = localSeconds * 1000 + now.tv_usec / 1000;
  return kEpochDays + static_cast<double>(milliseconds) / 86'400'000.0;
}
