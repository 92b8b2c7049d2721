/*
 * Passes the host's bytes to the device model and its bursts back to the line, recording both
 * directions in FWire on the way.
 */
#include "LineDispenser.h"

TLineDispenser::TLineDispenser(const TVirtualDispenserConfig& Config) : FDevice(Config) {}

void TLineDispenser::HostWrote(TVirtualLine& Line, std::span<const uint8_t> Bytes, TVirtualTime At) {
  // Recorded before Receive runs, so the host's bytes stand in the window ahead of the bursts they
  // cause.
  FWire.Add({At, TDirection::HostToDevice, {Bytes.begin(), Bytes.end()}});
  for (const TWireBurst& Burst : FDevice.Receive(Bytes, At)) Deliver(Line, Burst);
}

void TLineDispenser::SendUnprompted(TVirtualLine& Line, std::vector<uint8_t> Bytes) {
  Deliver(Line, FDevice.SendUnprompted(std::move(Bytes), Line.Elapsed()));
}

void TLineDispenser::Deliver(TVirtualLine& Line, const TWireBurst& Burst) {
  FWire.Add({Burst.At, TDirection::DeviceToHost, Burst.Bytes});
  // Byte by byte, each at its own time, so the host's reads see the pacing.
  for (size_t i = 0; i < Burst.Bytes.size(); ++i) Line.Deliver(std::span(&Burst.Bytes[i], 1), Burst.ByteTime(i));
}
