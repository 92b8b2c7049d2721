/*
 * Formats wire events as text, gathers one direction's bytes, and keeps the latest events in a
 * window. Two counters, the bytes held and the events ever added, tell Add when to drop old events
 * and Since where a mark lies.
 */
#include "WireTrace.h"

#include <cstdio>
#include <stdexcept>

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

void TWireWindow::Add(TWireEvent Event) {
  // Counted before the move below takes the bytes out of Event.
  FBytes += Event.Bytes.size();
  FEvents.push_back(std::move(Event));
  ++FAdded;
  // The newest event stays, however large it is.
  while (FEvents.size() > 1 && (FEvents.size() > kMaxEvents || FBytes > kMaxBytes)) {
    FBytes -= FEvents.front().Bytes.size();
    FEvents.pop_front();
  }
}

std::vector<TWireEvent> TWireWindow::Since(uint64_t Mark) const {
  // The number of events already dropped: after 1030 small ones with 1024 kept it is 6, so marks 0
  // to 5 throw and mark 6 gives the whole window.
  const uint64_t Oldest = FAdded - FEvents.size();
  if (Mark < Oldest) throw std::out_of_range("the wire since that mark has left the window");
  if (Mark > FAdded) throw std::out_of_range("a mark from the future");
  return {FEvents.begin() + static_cast<std::ptrdiff_t>(Mark - Oldest), FEvents.end()};
}
