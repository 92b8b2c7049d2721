#pragma once
// The note path of the virtual dispenser: two cassettes, a reject tray, and
// a seeded reject decision so that runs repeat.
#include <cstdint>
#include <optional>
#include <random>

#include "ErrorCauses.h"

// Bits of the first sensor byte of the status reply.
namespace Sensor0 {
constexpr uint8_t UpperInPlace = 0x01;
constexpr uint8_t LowerInPlace = 0x02;
constexpr uint8_t UpperEmpty = 0x04;
constexpr uint8_t LowerEmpty = 0x08;
}  // namespace Sensor0
// Bits of the second sensor byte.
namespace Sensor1 {
constexpr uint8_t RejectTrayHoldsNotes = 0x01;
}  // namespace Sensor1

enum class TCassetteId { Upper, Lower };

struct TCassette {
  int Notes = 0;
  bool Present = true;
  std::optional<int> NotesBeforeJam{};   // none: it never jams
  uint8_t JamCause = Cause::JamAtChk12;  // what a pick from it ends with once jammed
};

struct TNotePathConfig {
  TCassette Upper{500, true};
  TCassette Lower{500, true};
  double RejectRate = 0.0;  // chance that a picked note goes to the reject tray
  uint32_t Seed = 1;
  int MaxRejects = 10;  // more rejects than this in one command stop it ('D')
};

// What one pick from a cassette came to.
struct TPickOutcome {
  int Withdraw = 0;   // notes taken from the cassette
  int Dispensed = 0;  // notes handed out
  int Rejected = 0;   // notes sent to the reject tray
  uint8_t Cause = Cause::Good;
};

class TNotePath {
 public:
  explicit TNotePath(const TNotePathConfig& Config);

  // Picks notes until Count are handed out, the cassette runs empty or too
  // many are rejected. Count is taken as given; the caller checks its range.
  TPickOutcome Dispense(TCassetteId Id, int Count);
  // The one-bill test: one note from the cassette straight to the reject tray.
  TPickOutcome TestOneBill(TCassetteId Id);

  uint8_t StatusCause() const;
  uint8_t SensorByte0() const;
  uint8_t SensorByte1() const;

  const TCassette& Cassette(TCassetteId Id) const;
  int RejectTray() const { return FRejectTray; }
  // Notes handed out since the device started.
  int DispensedTotal() const { return FDispensedTotal; }

 private:
  TCassette& Of(TCassetteId Id) { return Id == TCassetteId::Upper ? FUpper : FLower; }
  bool PickRejected();

  TCassette FUpper;
  TCassette FLower;
  double FRejectRate;
  int FMaxRejects;
  int FRejectTray = 0;
  int FDispensedTotal = 0;
  std::mt19937 FRandom;  // its sequence is fixed by the standard: same seed, same rejects
};
