#include "Cassettes.h"

namespace {

uint8_t EmptyCause(TCassetteId Id) { return Id == TCassetteId::Upper ? Cause::UpperEnd : Cause::LowerEnd; }
uint8_t MissingCause(TCassetteId Id) { return Id == TCassetteId::Upper ? Cause::UpperMissing : Cause::LowerMissing; }

// Why no note can be picked from a cassette that is in place, if none can.
std::optional<uint8_t> PickFault(const TCassette& Source, TCassetteId Id) {
  // A jam stays: nothing clears it while the device runs.
  if (Source.NotesBeforeJam == 0) return Source.JamCause;
  if (Source.Notes <= 0) return EmptyCause(Id);
  return std::nullopt;
}

void TakeNote(TCassette& Source) {
  --Source.Notes;
  if (Source.NotesBeforeJam) --*Source.NotesBeforeJam;
}

}  // namespace

TNotePath::TNotePath(const TNotePathConfig& Config)
    : FUpper(Config.Upper),
      FLower(Config.Lower),
      FRejectRate(Config.RejectRate),
      FMaxRejects(Config.MaxRejects),
      FRandom(Config.Seed) {}

bool TNotePath::PickRejected() {
  // Compared on the raw 32-bit draw: the standard's distributions may differ
  // between libraries, the engine's sequence may not.
  const double Draw = static_cast<double>(FRandom()) / 4294967296.0;
  return Draw < FRejectRate;
}

TPickOutcome TNotePath::Dispense(TCassetteId Id, int Count) {
  TPickOutcome Outcome;
  TCassette& Source = Of(Id);
  // No note asked for (one side of an upper/lower dispense): the cassette is
  // not touched, so its absence is no fault.
  if (Count <= 0) return Outcome;
  if (!Source.Present) {
    Outcome.Cause = MissingCause(Id);
    return Outcome;
  }
  while (Outcome.Dispensed < Count) {
    if (const std::optional<uint8_t> Fault = PickFault(Source, Id)) {
      Outcome.Cause = *Fault;
      break;
    }
    TakeNote(Source);
    ++Outcome.Withdraw;
    if (!PickRejected()) {
      ++Outcome.Dispensed;
      continue;
    }
    ++Outcome.Rejected;
    ++FRejectTray;
    if (Outcome.Rejected > FMaxRejects) {
      Outcome.Cause = Cause::OverReject;
      break;
    }
  }
  FDispensedTotal += Outcome.Dispensed;
  return Outcome;
}

TPickOutcome TNotePath::TestOneBill(TCassetteId Id) {
  TPickOutcome Outcome;
  TCassette& Source = Of(Id);
  if (!Source.Present) {
    Outcome.Cause = MissingCause(Id);
  } else if (const std::optional<uint8_t> Fault = PickFault(Source, Id)) {
    Outcome.Cause = *Fault;
  } else {
    TakeNote(Source);
    ++FRejectTray;
    Outcome.Withdraw = 1;
    Outcome.Rejected = 1;
  }
  return Outcome;
}

uint8_t TNotePath::StatusCause() const {
  if (!FUpper.Present) return Cause::UpperMissing;
  if (!FLower.Present) return Cause::LowerMissing;
  return Cause::Good;
}

uint8_t TNotePath::SensorByte0() const {
  uint8_t Bits = 0;
  if (FUpper.Present) Bits |= Sensor0::UpperInPlace;
  if (FLower.Present) Bits |= Sensor0::LowerInPlace;
  if (FUpper.Present && FUpper.Notes <= 0) Bits |= Sensor0::UpperEmpty;
  if (FLower.Present && FLower.Notes <= 0) Bits |= Sensor0::LowerEmpty;
  return Bits;
}

uint8_t TNotePath::SensorByte1() const { return FRejectTray > 0 ? Sensor1::RejectTrayHoldsNotes : 0; }

const TCassette& TNotePath::Cassette(TCassetteId Id) const { return Id == TCassetteId::Upper ? FUpper : FLower; }
