/*
 * Checks a candidate frame from the outside in and wraps reply payloads. JudgeFrame tests size and
 * ETX, then the lead, then the block check, and takes the command and payload out only once these
 * hold.
 */
#include "DeviceFrame.h"

#include <algorithm>

#include "DeviceCommands.h"
#include "Frame.h"
#include "Protocol.h"

namespace {

constexpr size_t kCommandIndex = TFrameAssembler::kCommandIndex;

// The driver's own block check, over bytes held anywhere (at most 255).
uint8_t BlockCheck(std::span<const uint8_t> Bytes) {
  // The bytes are copied because CalcBcc takes a TBuffer.
  TBuffer Buffer{};
  std::copy(Bytes.begin(), Bytes.end(), Buffer.begin());
  return CalcBcc(Buffer, static_cast<uint8_t>(Bytes.size()));
}

}  // namespace

const char* VerdictName(TFrameVerdict Verdict) {
  switch (Verdict) {
    case TFrameVerdict::Good: return "good";
    case TFrameVerdict::BadLead: return "bad lead";
    case TFrameVerdict::BadBlockCheck: return "bad block check";
    case TFrameVerdict::BrokenLayout: return "broken layout";
  }
  return "?";
}

TCommandFrame JudgeFrame(std::span<const uint8_t> Frame) {
  TCommandFrame Result;
  // The size test comes first, as the index would wrap on an empty frame; Result already says
  // BrokenLayout.
  if (Frame.size() < Wire::kFrameOverhead || Frame[Frame.size() - 2] != Wire::kEtx) return Result;
  if (!std::equal(std::begin(Wire::kCommandLead), std::end(Wire::kCommandLead), Frame.begin())) {
    Result.Verdict = TFrameVerdict::BadLead;
    return Result;
  }
  if (BlockCheck(Frame.first(Frame.size() - 1)) != Frame.back()) {
    Result.Verdict = TFrameVerdict::BadBlockCheck;
    return Result;
  }
  Result.Command = Frame[kCommandIndex];
  Result.Payload.assign(Frame.begin() + kCommandIndex + 1, Frame.end() - 2);
  const std::optional<size_t> Expected = CommandPayloadLength(Result.Command);
  // An unknown command has no expected length and counts as good, so ExecuteCommand can answer it
  // with its undefined-command cause.
  Result.Verdict = Expected && *Expected != Result.Payload.size() ? TFrameVerdict::BrokenLayout : TFrameVerdict::Good;
  return Result;
}

std::vector<uint8_t> BuildReplyFrame(std::span<const uint8_t> Payload) {
  std::vector<uint8_t> Frame;
  Frame.reserve(Payload.size() + Wire::kReplyOverhead);
  for (const uint8_t Lead : Wire::kReplyLead) Frame.push_back(Lead);
  for (const uint8_t Byte : Payload) Frame.push_back(Byte);
  Frame.push_back(Wire::kEtx);
  // Computed before the byte is appended, so it covers lead to ETX.
  Frame.push_back(BlockCheck(Frame));
  return Frame;
}
