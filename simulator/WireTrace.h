#pragma once
// A record of what crossed the wire, and its trace lines:
// "  12.345 ms host -> dev  4 50 2 46 3 13".
#include <cstdint>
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
