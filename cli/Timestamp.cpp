#include "Timestamp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// How far local time is ahead of UTC at that moment, in seconds: the local
// calendar time read back as if it were UTC. (strftime's %z cannot serve:
// the Windows C runtime gives the zone's name there, or nothing.)
long UtcOffset(std::tm Local, std::time_t Seconds) {
#ifdef _WIN32
  return static_cast<long>(_mkgmtime(&Local) - Seconds);
#else
  return static_cast<long>(timegm(&Local) - Seconds);
#endif
}

}  // namespace

std::string LocalTimestamp(std::chrono::system_clock::time_point At) {
  const std::time_t Seconds = std::chrono::system_clock::to_time_t(At);
  const auto Millis = std::chrono::duration_cast<std::chrono::milliseconds>(At.time_since_epoch()).count() % 1000;
  std::tm Local{};
#ifdef _WIN32
  localtime_s(&Local, &Seconds);
#else
  localtime_r(&Seconds, &Local);
#endif
  char Date[32];
  std::strftime(Date, sizeof Date, "%Y-%m-%dT%H:%M:%S", &Local);
  const long Offset = UtcOffset(Local, Seconds);
  const long Minutes = std::labs(Offset) / 60;
  char Text[64];
  std::snprintf(Text, sizeof Text, "%s.%03d%c%02ld:%02ld", Date, static_cast<int>(Millis < 0 ? Millis + 1000 : Millis),
                Offset < 0 ? '-' : '+', Minutes / 60, Minutes % 60);
  return Text;
}
