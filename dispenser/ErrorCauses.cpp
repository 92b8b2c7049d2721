// The error-cause table, and its line after every decoded reply.
#include "ErrorCauses.h"

#include <algorithm>
#include <array>

#include "MessageCodes.h"

namespace {

// Codes run from 110 in the order of the rows, without gaps where a
// character has no row ('8' is 118, ':' is 119).
constexpr std::array<TErrorCause, 27> kErrorCauses = {{
    {Cause::Good, 110, "Error couse: Good"},
    {Cause::NormalStop, 111, "Error couse: Normal stop"},
    {Cause::PickupError, 112, "Error couse: Pickup error"},
    {Cause::JamAtChk12, 113, "Error couse: JAM at CHK1,2 Sensor"},
    {Cause::OverflowBill, 114, "Error couse: Overflow bill"},
    {Cause::JamAtExitOrEjt, 115, "Error couse: JAM at EXIT Sensor or EJT Sensor"},
    {Cause::JamAtDiv, 116, "Error couse: JAM at DIV Sensor"},
    {Cause::UndefinedCommand, 117, "Error couse: Undefined command"},
    {Cause::UpperEnd, 118, "Error couse: Upper Bill- End"},
    {Cause::CountingChk34ToDiv, 119, "Error couse: Counting Error(between CHK3,4 Sensor and DIV Sensor)"},
    {Cause::NoteRequestError, 120, "Error couse: Note request error"},
    {Cause::CountingDivToEjt, 121, "Error couse: Counting Error(between DIV Sensor and EJT Sensor)"},
    {Cause::CountingEjtToExit, 122, "Error couse: Counting Error(between EJT Sensor and EXIT Sensor)"},
    {Cause::RejectTrayMissing, 123, "Error couse: Reject Tray is not recognized"},
    {Cause::LowerEnd, 124, "Error couse: Lower Bill-End"},
    {Cause::MotorStop, 125, "Error couse: Motor Stop"},
    {Cause::JamAtDivSensor, 126, "Error couse: JAM at Div Sensor"},
    {Cause::DivToEjtTimeout, 127, "Error couse: Timeout (From DIV Sensor to EJT Sensor)"},
    {Cause::OverReject, 128, "Error couse: Over Reject"},
    {Cause::UpperMissing, 129, "Error couse: Upper Cassette is not recognized"},
    {Cause::LowerMissing, 130, "Error couse: Lower Cassette is not recognized"},
    {Cause::DispensingTimeout, 131, "Error couse: Dispensing timeout"},
    {Cause::JamAtEjt, 132, "Error couse: JAM at EJT Sensor"},
    {Cause::DiverterError, 133, "Error couse: Diverter solenoid or SOL Sensor error"},
    {Cause::SolSensorError, 134, "Error couse: SOL Sensor error"},
    {Cause::JamAtChk34, 135, "Error couse: JAM at CHK3,4 Sensor"},
    {Cause::PurgeError, 136, "Error couse: Purge error(Jam at Div Sensor)"},
}};

// Compile-time check that ties the table to the range in MessageCode. It reads codes only, not
// characters or texts, so a row that is moved, left out or misnumbered stops the build.
constexpr bool CodesRunWithoutGaps() {
  // Row 0 must hold 110 and row 9 must hold 119, whatever their characters are. A row left out of
  // the braces would be filled with the default Code 0 and fail here too.
  for (size_t Row = 0; Row < kErrorCauses.size(); ++Row)
    if (kErrorCauses[Row].Code != MessageCode::kFirstCause + static_cast<int32_t>(Row)) return false;
  // The loop alone would accept a table of another length. This ties its end to kLastCause: 27
  // rows from 110 end at 136.
  return kErrorCauses.back().Code == MessageCode::kLastCause;
}
static_assert(CodesRunWithoutGaps());

}  // namespace

// The span views the constant table itself, which lives as long as the program, so callers may
// keep it.
std::span<const TErrorCause> ErrorCauses() { return kErrorCauses; }

// Searches by character, since the row cannot be worked out from it: '9', '>', 'K' and 'M' have no
// row, so positions and characters drift apart.
std::optional<TErrorCause> FindErrorCause(uint8_t Character) {
  // The first match wins, so a character should stand in one row only.
  const auto Row = std::find_if(kErrorCauses.begin(), kErrorCauses.end(),
                                [Character](const TErrorCause& Cause) { return Cause.Character == Character; });
  if (Row == kErrorCauses.end()) return std::nullopt;
  // Hands out a copy of the row; its Text still points to the constant string.
  return *Row;
}
