#pragma once
// One chunk of serial bytes as a capture file keeps it: which way it went and
// when it came, to the microsecond.
#include <chrono>
#include <cstdint>
#include <vector>

enum class TChunkDirection : uint8_t { HostToDevice, DeviceToHost };

using TChunkTime = std::chrono::sys_time<std::chrono::microseconds>;

struct TCaptureChunk {
  TChunkDirection Direction = TChunkDirection::HostToDevice;
  TChunkTime Time{};
  std::vector<uint8_t> Bytes;
  bool operator==(const TCaptureChunk&) const = default;
};
