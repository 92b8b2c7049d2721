#pragma once
// A recorded session as the device's part in it: each unit the host sent
// (a frame, ACK, NAK or stray bytes) and what the device sent after it, up
// to the host's next unit, each chunk with its delay from that unit.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CaptureChunk.h"

struct TReplayAnswer {
  std::chrono::microseconds Delay{0};
  std::vector<uint8_t> Bytes;
  bool operator==(const TReplayAnswer&) const = default;
};

struct TReplayStep {
  size_t Record = 0;  // the capture's record that completed the host's unit, from 1
  std::vector<uint8_t> Host;
  std::vector<TReplayAnswer> Answers;
  bool operator==(const TReplayStep&) const = default;
};

// What the device sent before the host said anything answers nothing and is
// left out. Throws TCaptureError when the device sent nothing at all.
std::vector<TReplayStep> ReplaySteps(const std::vector<TCaptureChunk>& Chunks);
