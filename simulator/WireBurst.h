#pragma once
// Bytes the virtual dispenser puts on the wire, with the time each one goes
// out. Times count from whatever origin the transport uses (the virtual
// line's start, or the start of a pseudo-terminal host).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

using TWireTime = std::chrono::microseconds;

// A run of bytes sent back to back: byte i leaves at At + i * Spacing.
struct TWireBurst {
  TWireTime At{0};
  std::vector<uint8_t> Bytes;
  std::chrono::nanoseconds Spacing{0};

  TWireTime ByteTime(size_t Index) const {
    return At + std::chrono::duration_cast<TWireTime>(Spacing * static_cast<int64_t>(Index));
  }
  // When the line is free again after the last byte.
  TWireTime End() const { return ByteTime(Bytes.size()); }
};

// The device's transmitter: one byte at a time at the line's speed, so a
// burst never starts before the previous one has left.
class TTransmitter {
 public:
  // Spacing 0 sends every burst in an instant (unpaced).
  explicit TTransmitter(std::chrono::nanoseconds Spacing) : FSpacing(Spacing) {}

  TWireBurst Send(std::vector<uint8_t> Bytes, TWireTime Earliest) {
    TWireBurst Burst{std::max(Earliest, FFreeAt), std::move(Bytes), FSpacing};
    FFreeAt = Burst.End();
    return Burst;
  }
  TWireTime FreeAt() const { return FFreeAt; }
  // What had not left by At never will: the line is free from then on.
  void GiveUpAfter(TWireTime At) { FFreeAt = std::min(FFreeAt, At); }

 private:
  std::chrono::nanoseconds FSpacing;
  TWireTime FFreeAt{0};
};
