/*
 * Cuts host bytes into units, keeping an unfinished frame in FFrame between calls.
 */
#include "HostUnits.h"

std::vector<std::vector<uint8_t>> THostUnits::Push(std::span<const uint8_t> Bytes) {
  std::vector<std::vector<uint8_t>> Units;
  for (const uint8_t Byte : Bytes) {
    // Inside a frame these values belong to it.
    if (FFrame.Empty() && (Byte == Wire::kAck || Byte == Wire::kNak))
      Units.push_back({Byte});
    else if (const auto Frame = FFrame.Push(Byte))
      Units.emplace_back(Frame->begin(), Frame->end());
  }
  return Units;
}
