// The command frame in FCommand: lead bytes, command byte, payload, ETX and
// the block check.
#include <algorithm>
#include <stdexcept>

#include "Dispenser.h"
#include "Protocol.h"

void TDispenser::BuildCommand(uint8_t Cmd, std::span<const uint8_t> Payload) {
  // The frame's length has to fit its one-byte length field.
  if (Payload.size() > Wire::kMaxPayload) throw std::invalid_argument("a command payload holds at most 249 bytes");
  ClearCommand();
  const size_t Etx = 4 + Payload.size();
  FCommandLength = static_cast<uint8_t>(Payload.size() + Wire::kFrameOverhead);
  std::copy(std::begin(Wire::kCommandLead), std::end(Wire::kCommandLead), FCommand.begin());
  FCommand[3] = Cmd;
  std::copy(Payload.begin(), Payload.end(), FCommand.begin() + 4);
  FCommand[Etx] = Wire::kEtx;
  FCommand[Etx + 1] = CalcBcc(FCommand, static_cast<uint8_t>(Etx + 1));
}

void TDispenser::ClearCommand() {
  FCommand.fill(0);
  FCommandLength = 0;
}
