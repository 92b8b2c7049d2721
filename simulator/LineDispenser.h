#pragma once
// The virtual dispenser on the virtual line: the device end of a TVirtualLine,
// so that the driver talks to it in virtual time.
#include <cstdint>
#include <span>
#include <vector>

#include "VirtualDispenser.h"
#include "VirtualLine.h"
#include "WireTrace.h"

class TLineDispenser final : public TLinePeer {
 public:
  explicit TLineDispenser(const TVirtualDispenserConfig& Config = {});

  TVirtualDispenser& Device() { return FDevice; }
  void Inject(const TFault& Fault) { FDevice.Inject(Fault); }

  void HostWrote(TVirtualLine& Line, std::span<const uint8_t> Bytes, TVirtualTime At) override;
  // Noise from the device at the line's present time.
  void SendUnprompted(TVirtualLine& Line, std::vector<uint8_t> Bytes);

  // Both directions as they were made (device bursts stamped with their
  // start), since a mark that WireMark gave: from the window of the latest.
  std::vector<TWireEvent> Wire(uint64_t Since = 0) const { return FWire.Since(Since); }
  uint64_t WireMark() const { return FWire.Mark(); }

 private:
  void Deliver(TVirtualLine& Line, const TWireBurst& Burst);

  TVirtualDispenser FDevice;
  TWireWindow FWire;
};
