#include "SystemClock.h"

#include <sys/time.h>

#include <ctime>

double TSystemClock::Now() {
  timeval Now{};
  gettimeofday(&Now, nullptr);
  tm Local{};
  localtime_r(&Now.tv_sec, &Local);
  // Days from 1899-12-30 to 1970-01-01; the local offset makes it local time.
  constexpr double kEpochDays = 25569.0;
  const long long LocalSeconds = static_cast<long long>(Now.tv_sec) + Local.tm_gmtoff;
  const long long Milliseconds = LocalSeconds * 1000 + Now.tv_usec / 1000;
  return kEpochDays + static_cast<double>(Milliseconds) / 86'400'000.0;
}
