#pragma once
// Frames as the host sends them and replies taken apart, for the simulator's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Frame.h"
#include "Protocol.h"

// The driver's block check over the first Count bytes.
inline uint8_t Bcc(const std::vector<uint8_t>& Bytes, size_t Count) {
  TBuffer Buffer{};
  std::copy(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(Count), Buffer.begin());
  return CalcBcc(Buffer, static_cast<uint8_t>(Count));
}

inline std::vector<uint8_t> CommandFrame(uint8_t Command, std::vector<uint8_t> Payload = {}) {
  std::vector<uint8_t> Frame(std::begin(Wire::kCommandLead), std::end(Wire::kCommandLead));
  Frame.push_back(Command);
  Frame.insert(Frame.end(), Payload.begin(), Payload.end());
  Frame.push_back(Wire::kEtx);
  Frame.push_back(Bcc(Frame, Frame.size()));
  return Frame;
}

// Two ASCII digits of a count.
inline std::vector<uint8_t> Digits(int Count) {
  return {static_cast<uint8_t>('0' + Count / 10), static_cast<uint8_t>('0' + Count % 10)};
}

// The payload of a reply frame, after checking its lead, ETX and block check.
inline std::vector<uint8_t> ReplyPayload(const std::vector<uint8_t>& Frame) {
  EXPECT_GE(Frame.size(), Wire::kReplyOverhead);
  if (Frame.size() < Wire::kReplyOverhead) return {};
  EXPECT_TRUE(std::equal(std::begin(Wire::kReplyLead), std::end(Wire::kReplyLead), Frame.begin()));
  EXPECT_EQ(Frame[Frame.size() - 2], Wire::kEtx);
  EXPECT_EQ(Bcc(Frame, Frame.size() - 1), Frame.back()) << "block check";
  return {Frame.begin() + 3, Frame.end() - 2};
}

// A two-digit count at Index, as the driver reads it.
inline int CountAt(const std::vector<uint8_t>& Payload, size_t Index) {
  return (Payload.at(Index) - '0') * 10 + (Payload.at(Index + 1) - '0');
}
