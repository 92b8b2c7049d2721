/*
 * Describes the dispenser's commands as constant data, so that sending, decoding, result lines and
 * the words for the operator can draw on one row per command. Each row ties a command's code and
 * reply length to its field list, result pattern and names. CommandRow indexes the table by id,
 * CommandRows exposes it whole, and FigureRole searches its field lists by name.
 */
#include "CommandTable.h"

#include <array>

#include "Protocol.h"
#include "Translate.h"

namespace {

using enum TFieldEncoding;
using enum TFigureRole;

// Each field gives its name, its place in the reply, how it is encoded there and what the figure
// means. These arrays have static storage, so rows can refer to them for the program's whole life.
constexpr TReplyField kStatusFields[] = {
    {"sensor0", Wire::StatusReply::Sensor0, Byte, Sensor},
    {"sensor1", Wire::StatusReply::Sensor1, Byte, Sensor},
};
constexpr TReplyField kOneBillTestFields[] = {
    {"rejected", Wire::OneBillTestReply::Rejected, Count, Rejected},
};
// The order must match the placeholders of the result patterns, since ResultLine fills them by
// position: the second field, "dispensed", lands in the second %d. Both single-cassette dispense
// rows share this list.
constexpr TReplyField kDispenseFields[] = {
    {"withdraw", Wire::DispenseReply::Withdraw, Count, Withdrawn},
    {"dispensed", Wire::DispenseReply::Dispensed, Count, Dispensed},
    {"rejected", Wire::DispenseReply::Rejected, Count, Rejected},
};
// The upper cassette's three figures come first because the pattern shows them before the slash.
// The prefixes keep the names distinct within one reply, while the roles stay the same as for a
// single cassette.
constexpr TReplyField kUpperLowerFields[] = {
    {"upper_withdraw", Wire::UpperLowerReply::UpperWithdraw, Count, Withdrawn},
    {"upper_dispensed", Wire::UpperLowerReply::UpperDispensed, Count, Dispensed},
    {"upper_rejected", Wire::UpperLowerReply::UpperRejected, Count, Rejected},
    {"lower_withdraw", Wire::UpperLowerReply::LowerWithdraw, Count, Withdrawn},
    {"lower_dispensed", Wire::UpperLowerReply::LowerDispensed, Count, Dispensed},
    {"lower_rejected", Wire::UpperLowerReply::LowerRejected, Count, Rejected},
};

// Rows stand in the order of the TCommandId values. A row without fields, such as Purge, needs a
// pattern without placeholders. Descriptions are wrapped in TrLater because the table is built at
// compile time, before a language is chosen.
constexpr std::array<TCommandRow, 7> kCommands = {{
    {TCommandId::Status, Wire::Command::Status, Wire::ReplyLength::Status, TCountsTaken::None, 209, "->STATUS", 303,
     "SENSOR0: %0x SENSOR1: %0x", kStatusFields, Wire::StatusReply::ErrorCause, "Status", "status", "status",
     TrLater("the error cause and the two sensor bytes")},
    {TCommandId::Purge,
     Wire::Command::Purge,
     Wire::ReplyLength::Purge,
     TCountsTaken::None,
     218,
     "->PURGE",
     310,
     "Purge",
     {},
     Wire::PurgeReply::ErrorCause,
     "Purge",
     "purge",
     "purge",
     TrLater("purge the note path")},
    {TCommandId::TestUpper, Wire::Command::TestUpper, Wire::ReplyLength::OneBillTest, TCountsTaken::None, 214,
     "->UPPER_ONE_BILL", 305, "Rejected upper bills: %d", kOneBillTestFields, Wire::OneBillTestReply::ErrorCause,
     "UpperTest", "test-upper", "test-upper", TrLater("one-bill test of the upper cassette")},
    {TCommandId::TestLower, Wire::Command::TestLower, Wire::ReplyLength::OneBillTest, TCountsTaken::None, 213,
     "->LOWER_ONE_BILL", 304, "Rejected lower bills: %d", kOneBillTestFields, Wire::OneBillTestReply::ErrorCause,
     "LowerTest", "test-lower", "test-lower", TrLater("one-bill test of the lower cassette")},
    {TCommandId::DispenseUpper, Wire::Command::DispenseUpper, Wire::ReplyLength::Dispense, TCountsTaken::Upper, 215,
     "->UPPER_DISPENSE", 306, "Upper bills. Withdraw:%d Dispensed:%d Rejected:%d", kDispenseFields,
     Wire::DispenseReply::ErrorCause, "UpperDisp", "dispense-upper", "dispense-upper N",
     TrLater("dispense N notes (1-60) from the upper cassette")},
    {TCommandId::DispenseLower, Wire::Command::DispenseLower, Wire::ReplyLength::Dispense, TCountsTaken::Lower, 216,
     "->LOWER_DISPENSE", 307, "Lower bills. Withdraw:%d Dispensed:%d Rejected:%d", kDispenseFields,
     Wire::DispenseReply::ErrorCause, "LowerDisp", "dispense-lower", "dispense-lower N",
     TrLater("dispense N notes (1-60) from the lower cassette")},
    {TCommandId::DispenseUpperLower, Wire::Command::DispenseUpperLower, Wire::ReplyLength::DispenseUpperLower,
     TCountsTaken::UpperAndLower, 217, "->UPPER_LOWER_DISPENSE", 308,
     "Upper/lower bills. Withdraw:%d Dispensed:%d Rejected:%d / Withdraw:%d Dispensed:%d Rejected:%d",
     kUpperLowerFields, Wire::UpperLowerReply::ErrorCause, "UpperLower", "dispense-both", "dispense-both U L",
     TrLater("dispense U and L notes (0-60 each, not both 0)")},
}};

// CommandRow finds a row by its place.
constexpr bool RowsInTheOrderOfTheIds() {
  // Swapping the first two rows, for example, would put Purge, whose id is 1, at index 0, and the
  // check would return false.
  for (size_t Row = 0; Row < kCommands.size(); ++Row)
    if (static_cast<size_t>(kCommands[Row].Id) != Row) return false;
  return true;
}
// Makes a misplaced row a compile error instead of a wrong command at run time.
static_assert(RowsInTheOrderOfTheIds());

}  // namespace

std::span<const TCommandRow> CommandRows() { return kCommands; }

// The id is used as an index without a range check, so it must be one of the enumerators that has
// a row.
const TCommandRow& CommandRow(TCommandId Id) { return kCommands[static_cast<size_t>(Id)]; }

// The first field with this name decides. "rejected" occurs in both the one-bill test and the
// dispense lists with the same role, so the search order does not matter; a name reused with
// another role would break that. An unknown name gives nullopt.
std::optional<TFigureRole> FigureRole(std::string_view Name) {
  for (const TCommandRow& Row : kCommands)
    for (const TReplyField& Field : Row.Fields)
      if (Name == Field.Name) return Field.Role;
  return std::nullopt;
}
