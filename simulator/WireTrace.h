#pragma once
// A record of what crossed the wire, and its trace lines:
// "  12.345 ms host -> dev  4 50 2 46 3 13".
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "WireBurst.h"

enum class TDirection { HostToDevice, DeviceToHost };

struct TWireEvent {
  TWireTime At{0};
  TDirection Direction = TDirection::HostToDevice;
  std::vector<uint8_t> Bytes;
};

std::string TraceLine(const TWireEvent& Event);

// Every byte that went one way, in order.
std::vector<uint8_t> BytesSent(const std::vector<TWireEvent>& Events, TDirection Direction);

// The latest events on the wire, in a window of bounded size, so that a
// device that runs for days, or a host that floods it, costs no more memory
// than the window. A reader takes a mark, lets the exchange happen, and asks
// for what came since.
class TWireWindow {
 public:
  static constexpr size_t kMaxEvents = 1024;
  static constexpr size_t kMaxBytes = 64 * 1024;

  void Add(TWireEvent Event);
  // How many events were added in all: a mark for Since.
  uint64_t Mark() const { return FAdded; }
  // The events added after Mark, oldest first. Throws std::out_of_range
  // when some of them have already left the window.
  std::vector<TWireEvent> Since(uint64_t Mark) const;

 private:
  std::deque<TWireEvent> FEvents;
  size_t FBytes = 0;
  uint64_t FAdded = 0;
};
