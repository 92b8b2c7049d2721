/*
 * Plays the device's side of a recorded session back to a host. Receive cuts the host's bytes into
 * units and holds each one against the step at FNext: a match is answered at once, and a mismatch
 * goes to Differ, which stops the replay or moves FNext past a later step. What is found on the
 * way gathers in FNotes until TakeNotes empties it.
 */
#include "ReplayDevice.h"

#include <algorithm>
#include <utility>

#include "Frame.h"
#include "Translate.h"

namespace {

// Two frames of one command, or the same control byte or stray bytes.
bool SameCommand(const std::vector<uint8_t>& Recorded, const std::vector<uint8_t>& Sent) {
  constexpr size_t At = TFrameAssembler::kCommandIndex;
  // The size tests come first, so that index At exists in both. A long unit never matches a short
  // one, since the two are then compared whole.
  if (Recorded.size() > At + 1 && Sent.size() > At + 1) return Recorded[At] == Sent[At];
  return Recorded == Sent;
}

}  // namespace

TReplayDevice::TReplayDevice(std::vector<TReplayStep> Steps, TReplayConfig Config)
    : FSteps(std::move(Steps)), FConfig(Config) {}

std::vector<TWireBurst> TReplayDevice::Receive(std::span<const uint8_t> Bytes, TWireTime At) {
  std::vector<TWireBurst> Bursts;
  for (const std::vector<uint8_t>& Unit : FUnits.Push(Bytes)) {
    if (FStopped) break;
    // Tested before FSteps[FNext] is read, which would be out of range here. Units past the end
    // are not counted as differences.
    if (FNext == FSteps.size()) {
      if (!FRanOut) FNotes.push_back(Tr("the record has run out: the device stays silent"));
      FRanOut = true;
    } else if (Unit == FSteps[FNext].Host) {
      Answer(FSteps[FNext++], At, Bursts);
    } else {
      Differ(Unit, At, Bursts);
    }
  }
  return Bursts;
}

void TReplayDevice::Differ(const std::vector<uint8_t>& Unit, TWireTime At, std::vector<TWireBurst>& Bursts) {
  ++FDifferences;
  const TReplayStep& Expected = FSteps[FNext];
  const std::string Difference =
      Tr("frame {1} of the record differs: expected{2}, received{3}",
         {std::to_string(Expected.Record), HexDump(Expected.Host.data(), Expected.Host.size()),
          HexDump(Unit.data(), Unit.size())});
  if (FConfig.Strict) {
    FNotes.push_back(Tr("{1}; stopped at the first difference", {Difference}));
    FStopped = true;
    return;
  }
  // The search starts at FNext itself, so the expected command with other data is answered in
  // place. With FNext at 4 and the match at index 6, steps 4 and 5 are skipped and FNext becomes
  // 7.
  const auto Same = std::find_if(FSteps.begin() + static_cast<std::ptrdiff_t>(FNext), FSteps.end(),
                                 [&Unit](const TReplayStep& Step) { return SameCommand(Step.Host, Unit); });
  if (Same == FSteps.end()) {
    // FNext stays, so the next unit is held against the same step.
    FNotes.push_back(Tr("{1}; nothing later in the record answers it", {Difference}));
    return;
  }
  FNotes.push_back(Tr("{1}; answered as frame {2} of the record", {Difference, std::to_string(Same->Record)}));
  FNext = static_cast<size_t>(Same - FSteps.begin()) + 1;
  Answer(*Same, At, Bursts);
}

void TReplayDevice::Answer(const TReplayStep& Step, TWireTime At, std::vector<TWireBurst>& Bursts) const {
  for (const TReplayAnswer& Recorded : Step.Answers) {
    // Divided as a double and only then cut to whole microseconds: 350 ms at Speed 2 falls due 175
    // ms after At.
    const auto Delay = std::chrono::duration<double, std::micro>(Recorded.Delay) / FConfig.Speed;
    Bursts.push_back({At + std::chrono::duration_cast<TWireTime>(Delay), Recorded.Bytes, {}});
  }
}

std::vector<std::string> TReplayDevice::TakeNotes() { return std::exchange(FNotes, {}); }
