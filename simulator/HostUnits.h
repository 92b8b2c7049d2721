#pragma once
// The host's bytes cut into what it says, as the device takes them: ACK or
// NAK between frames, and frames as the device gathers them
// (TFrameAssembler), a stray run of bytes among them.
#include <cstdint>
#include <span>
#include <vector>

#include "DeviceFrame.h"

class THostUnits {
 public:
  // The units that Bytes complete, in order; a frame begun waits for the
  // rest of it.
  std::vector<std::vector<uint8_t>> Push(std::span<const uint8_t> Bytes);

 private:
  TFrameAssembler FFrame;
};
