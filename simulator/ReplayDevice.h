#pragma once
// The dispenser of a recorded session: it answers each unit the host sends
// with what the recorded device sent after the same unit, the same bytes
// after the same delays (scaled by the speed). Independent of any transport,
// as the virtual dispenser is.
//
// A unit that differs from the recorded one is a difference: strict, the
// device stops there; otherwise it answers as the record answered the next
// unit of the same command (the same command byte, or the same control
// byte), and goes on from there. Past the record's end it stays silent.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "HostUnits.h"
#include "ReplayConfig.h"
#include "ReplayScript.h"
#include "WireBurst.h"

class TReplayDevice {
 public:
  TReplayDevice(std::vector<TReplayStep> Steps, TReplayConfig Config);

  // The host's bytes that came at At: the recorded answers, each chunk at
  // its time.
  std::vector<TWireBurst> Receive(std::span<const uint8_t> Bytes, TWireTime At);
  // What the device has found since last asked, each thing said once: every
  // difference, the strict stop, the end of the record.
  std::vector<std::string> TakeNotes();
  // Strict, a difference was met: nothing more is answered.
  bool Stopped() const { return FStopped; }
  size_t Differences() const { return FDifferences; }

 private:
  void Answer(const TReplayStep& Step, TWireTime At, std::vector<TWireBurst>& Bursts) const;
  void Differ(const std::vector<uint8_t>& Unit, TWireTime At, std::vector<TWireBurst>& Bursts);

  std::vector<TReplayStep> FSteps;
  TReplayConfig FConfig;
  THostUnits FUnits;
  size_t FNext = 0;  // the step the host's next unit should match
  size_t FDifferences = 0;
  bool FStopped = false;
  bool FRanOut = false;
  std::vector<std::string> FNotes;
};
