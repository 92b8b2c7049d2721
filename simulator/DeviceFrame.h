#pragma once
// The device's side of the framing: gathering command frames from the bytes
// the host sends, judging them, and building reply frames.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Protocol.h"

enum class TFrameVerdict {
  Good,           // ACK, then the command's reply
  BadLead,        // NAK: the frame does not start 04 50 02
  BadBlockCheck,  // NAK: the last byte is not the XOR of the others
  BrokenLayout,   // NAK: no ETX before the block check, or a known command
                  // with a payload of the wrong length
};

const char* VerdictName(TFrameVerdict Verdict);

// A frame the host sent, taken apart.
struct TCommandFrame {
  TFrameVerdict Verdict = TFrameVerdict::BrokenLayout;
  uint8_t Command = 0;
  std::vector<uint8_t> Payload;
};

// Judges one complete candidate frame (lead ... ETX, block check).
TCommandFrame JudgeFrame(std::span<const uint8_t> Frame);

// Gathers bytes into candidate frames. There is no escaping, so a frame ends
// at the first ETX after the command byte plus one byte (the block check);
// command payloads are ASCII digits and never hold an ETX.
// Every byte the host sends passes through here, so it holds the candidate
// in place and allocates nothing: a flood costs little more than reading it.
class TFrameAssembler {
 public:
  static constexpr size_t kMaxFrame = 255;
  // The ETX can only come after the command byte, at this index.
  static constexpr size_t kCommandIndex = 3;

  // The candidate is complete with this byte: returns it, valid until the
  // next Push, and starts afresh. Inline: it runs for every byte.
  std::optional<std::span<const uint8_t>> Push(uint8_t Byte) {
    if (FComplete) Reset();
    const bool BlockCheckByte = FEtxSeen;
    if (Byte == Wire::kEtx && FSize > kCommandIndex) FEtxSeen = true;
    FBytes[FSize++] = Byte;
    if (!BlockCheckByte && FSize < kMaxFrame) return std::nullopt;
    FComplete = true;
    return std::span<const uint8_t>(FBytes.data(), FSize);
  }
  bool Empty() const { return FSize == 0 || FComplete; }
  void Reset() {
    FSize = 0;
    FEtxSeen = false;
    FComplete = false;
  }

 private:
  std::array<uint8_t, kMaxFrame> FBytes{};
  size_t FSize = 0;
  bool FEtxSeen = false;   // the next byte is the block check
  bool FComplete = false;  // FBytes holds the frame Push returned last
};

// 01 50 02, Payload, 03, block check.
std::vector<uint8_t> BuildReplyFrame(std::span<const uint8_t> Payload);
