#pragma once
// The error cause: the one byte of every reply that tells how the device's
// operation ended. Each character has a name here and one row in the table
// that gives its code and text; the device and the driver both use them.
#include <cstdint>
#include <optional>
#include <span>

namespace Cause {
constexpr uint8_t Good = '0';
constexpr uint8_t NormalStop = '1';
constexpr uint8_t PickupError = '2';
constexpr uint8_t JamAtChk12 = '3';
constexpr uint8_t OverflowBill = '4';
constexpr uint8_t JamAtExitOrEjt = '5';
constexpr uint8_t JamAtDiv = '6';
constexpr uint8_t UndefinedCommand = '7';
constexpr uint8_t UpperEnd = '8';
constexpr uint8_t CountingChk34ToDiv = ':';
constexpr uint8_t NoteRequestError = ';';
constexpr uint8_t CountingDivToEjt = '<';
constexpr uint8_t CountingEjtToExit = '=';
constexpr uint8_t RejectTrayMissing = '?';
constexpr uint8_t LowerEnd = '@';
constexpr uint8_t MotorStop = 'A';
constexpr uint8_t JamAtDivSensor = 'B';
constexpr uint8_t DivToEjtTimeout = 'C';
constexpr uint8_t OverReject = 'D';
constexpr uint8_t UpperMissing = 'E';
constexpr uint8_t LowerMissing = 'F';
constexpr uint8_t DispensingTimeout = 'G';
constexpr uint8_t JamAtEjt = 'H';
constexpr uint8_t DiverterError = 'I';
constexpr uint8_t SolSensorError = 'J';
constexpr uint8_t JamAtChk34 = 'L';
constexpr uint8_t PurgeError = 'N';
}  // namespace Cause

struct TErrorCause {
  uint8_t Character = 0;
  int32_t Code = 0;       // the line's code, 110 to 136
  const char* Text = "";  // the line's text, "Error couse: ..."
  bool operator==(const TErrorCause&) const = default;
};

// Every row, in the order of the codes.
std::span<const TErrorCause> ErrorCauses();
// The row of Character; none for a character without one (it is no error
// and nothing is reported for it).
std::optional<TErrorCause> FindErrorCause(uint8_t Character);
