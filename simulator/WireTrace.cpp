#include "WireTrace.h"

#include <cstdio>

#include "Frame.h"

std::string TraceLine(const TWireEvent& Event) {
  char Time[32];
  std::snprintf(Time, sizeof Time, "%8.3f ms ", static_cast<double>(Event.At.count()) / 1000.0);
  const char* Direction = Event.Direction == TDirection::HostToDevice ? "host -> dev " : "dev -> host ";
  return Time + std::string(Direction) + HexDump(Event.Bytes.data(), Event.Bytes.size());
}

std::vector<uint8_t> BytesSent(const std::vector<TWireEvent>& Events, TDirection Direction) {
  std::vector<uint8_t> Bytes;
  for (const TWireEvent& Event : Events)
    if (Event.Direction == Direction) Bytes.insert(Bytes.end(), Event.Bytes.begin(), Event.Bytes.end());
  return Bytes;
}
