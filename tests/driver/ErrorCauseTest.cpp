// Every error-cause byte against the table of causes.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "DriverBench.h"

namespace {

// The bytes '9', '>', 'K' and 'M' have no row, while the codes run from 110 to 136 without a gap,
// so no single offset leads from byte to code: '8' (0x38) gives 118 but ':' (0x3A) gives 119. The
// texts must match the driver's letter for letter; those of '6' and 'B' differ only in the case of
// DIV.
const std::pair<uint8_t, TReport> kCauses[] = {
    {'0', {110, "Error couse: Good"}},
    {'1', {111, "Error couse: Normal stop"}},
    {'2', {112, "Error couse: Pickup error"}},
    {'3', {113, "Error couse: JAM at CHK1,2 Sensor"}},
    {'4', {114, "Error couse: Overflow bill"}},
    {'5', {115, "Error couse: JAM at EXIT Sensor or EJT Sensor"}},
    {'6', {116, "Error couse: JAM at DIV Sensor"}},
    {'7', {117, "Error couse: Undefined command"}},
    {'8', {118, "Error couse: Upper Bill- End"}},
    {':', {119, "Error couse: Counting Error(between CHK3,4 Sensor and DIV Sensor)"}},
    {';', {120, "Error couse: Note request error"}},
    {'<', {121, "Error couse: Counting Error(between DIV Sensor and EJT Sensor)"}},
    {'=', {122, "Error couse: Counting Error(between EJT Sensor and EXIT Sensor)"}},
    {'?', {123, "Error couse: Reject Tray is not recognized"}},
    {'@', {124, "Error couse: Lower Bill-End"}},
    {'A', {125, "Error couse: Motor Stop"}},
    {'B', {126, "Error couse: JAM at Div Sensor"}},
    {'C', {127, "Error couse: Timeout (From DIV Sensor to EJT Sensor)"}},
    {'D', {128, "Error couse: Over Reject"}},
    {'E', {129, "Error couse: Upper Cassette is not recognized"}},
    {'F', {130, "Error couse: Lower Cassette is not recognized"}},
    {'G', {131, "Error couse: Dispensing timeout"}},
    {'H', {132, "Error couse: JAM at EJT Sensor"}},
    {'I', {133, "Error couse: Diverter solenoid or SOL Sensor error"}},
    {'J', {134, "Error couse: SOL Sensor error"}},
    {'L', {135, "Error couse: JAM at CHK3,4 Sensor"}},
    {'N', {136, "Error couse: Purge error(Jam at Div Sensor)"}},
};

std::optional<TReport> CauseOf(uint8_t Byte) {
  for (const auto& [cause, report] : kCauses)
    if (cause == Byte) return report;
  return std::nullopt;
}

TEST(ErrorCause, EveryByteReportsItsRowOrNothing) {
  // Counted in an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int value = 0; value < 256; ++value) {
    const uint8_t byte = static_cast<uint8_t>(value);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", value);
    SCOPED_TRACE(hex);
    // A new bench for each byte keeps earlier reports out of the log. The port stays closed, as
    // ReportError does not need it.
    TBench bench;

    bench.Dispenser.ReportError(byte);

    const std::optional<TReport> row = CauseOf(byte);
    EXPECT_EQ(bench.Log, row ? std::vector<TReport>{*row} : std::vector<TReport>{});
  }
}

TEST(ErrorCause, LetsAFailingCallbackThrough) {
  TBench bench;
  bench.ThrowAtCode = 110;
  // '0' reports code 110, so the callback throws inside ReportError, which has to pass the
  // exception on. SendAck and SendNak, by contrast, turn such an exception into a report.
  EXPECT_THROW(bench.Dispenser.ReportError('0'), std::runtime_error);
}

}  // namespace
