#pragma once
// The limits of one exchange, named once: the driver keeps them and the
// protocol monitor judges both sides of a line by the same figures.
#include <chrono>
#include <cstdint>

#include "SerialService.h"

namespace ExchangeLimit {

constexpr int kMaxSends = 3;
constexpr int kMaxReplyAttempts = 3;
// Whole seconds a reply attempt waits after the device's ACK, and after the
// host's NAK of a bad reply (the device repeats its reply at once or not at all).
constexpr uint8_t kReplyTimeoutAfterAck = 60;
constexpr uint8_t kReplyTimeoutAfterNak = 1;

// An attempt stops reading at the first look at which its whole seconds
// exceed the time-out, that is once TimeoutSeconds + 1 seconds have gone by.
constexpr std::chrono::seconds ReplyDeadline(uint8_t TimeoutSeconds) {
  return std::chrono::seconds(TimeoutSeconds + 1);
}

// The port's time-outs: a read ends 300 ms after its last byte, a one-byte
// answer is waited for 400 ms.
constexpr TTimeouts kPortTimeouts{
    .ReadIntervalMs = 300,
    .ReadTotalMultiplierMs = 0,
    .ReadTotalConstantMs = 400,
    .WriteTotalMultiplierMs = 0,
    .WriteTotalConstantMs = 400,
};

// How long the host waits for the device's one-byte answer to a frame.
constexpr std::chrono::milliseconds AnswerTimeout() {
  return std::chrono::milliseconds(kPortTimeouts.ReadTotalConstantMs + kPortTimeouts.ReadTotalMultiplierMs);
}
// The longest pause between two bytes of one read.
constexpr std::chrono::milliseconds ByteGapLimit() { return std::chrono::milliseconds(kPortTimeouts.ReadIntervalMs); }

}  // namespace ExchangeLimit
