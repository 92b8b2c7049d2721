#include "Timestamp.h"

#include <cstdio>
#include <ctime>

std::string LocalTimestamp(std::chrono::system_clock::time_point At) {
  const std::time_t Seconds = std::chrono::system_clock::to_time_t(At);
  const auto Millis = std::chrono::duration_cast<std::chrono::milliseconds>(At.time_since_epoch()).count() % 1000;
  std::tm Local{};
#ifdef _WIN32
  localtime_s(&Local, &Seconds);
#else
  localtime_r(&Seconds, &Local);
#endif
  char Date[32], Offset[8];
  std::strftime(Date, sizeof Date, "%Y-%m-%dT%H:%M:%S", &Local);
  std::strftime(Offset, sizeof Offset, "%z", &Local);  // +0100
  const std::string Zone(Offset);
  char Text[64];
  std::snprintf(Text, sizeof Text, "%s.%03d%s:%s", Date, static_cast<int>(Millis < 0 ? Millis + 1000 : Millis),
                Zone.substr(0, 3).c_str(), Zone.substr(3).c_str());
  return Text;
}
