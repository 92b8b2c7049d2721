// The error-cause character that ends every reply's story, as a message.
#include <algorithm>
#include <iterator>

#include "Dispenser.h"

namespace {

struct TErrorCause {
  uint8_t Cause;
  const char* Text;
};

// Codes run from 110 in the order of the rows, without gaps where a
// character has no row ('8' is 118, ':' is 119).
constexpr int32_t kFirstErrorCauseCode = 110;
constexpr TErrorCause kErrorCauses[] = {
    {'0', "Error couse: Good"},
    {'1', "Error couse: Normal stop"},
    {'2', "Error couse: Pickup error"},
    {'3', "Error couse: JAM at CHK1,2 Sensor"},
    {'4', "Error couse: Overflow bill"},
    {'5', "Error couse: JAM at EXIT Sensor or EJT Sensor"},
    {'6', "Error couse: JAM at DIV Sensor"},
    {'7', "Error couse: Undefined command"},
    {'8', "Error couse: Upper Bill- End"},
    {':', "Error couse: Counting Error(between CHK3,4 Sensor and DIV Sensor)"},
    {';', "Error couse: Note request error"},
    {'<', "Error couse: Counting Error(between DIV Sensor and EJT Sensor)"},
    {'=', "Error couse: Counting Error(between EJT Sensor and EXIT Sensor)"},
    {'?', "Error couse: Reject Tray is not recognized"},
    {'@', "Error couse: Lower Bill-End"},
    {'A', "Error couse: Motor Stop"},
    {'B', "Error couse: JAM at Div Sensor"},
    {'C', "Error couse: Timeout (From DIV Sensor to EJT Sensor)"},
    {'D', "Error couse: Over Reject"},
    {'E', "Error couse: Upper Cassette is not recognized"},
    {'F', "Error couse: Lower Cassette is not recognized"},
    {'G', "Error couse: Dispensing timeout"},
    {'H', "Error couse: JAM at EJT Sensor"},
    {'I', "Error couse: Diverter solenoid or SOL Sensor error"},
    {'J', "Error couse: SOL Sensor error"},
    {'L', "Error couse: JAM at CHK3,4 Sensor"},
    {'N', "Error couse: Purge error(Jam at Div Sensor)"},
};

}  // namespace

void TDispenser::ReportError(uint8_t Cause) {
  const auto row = std::find_if(std::begin(kErrorCauses), std::end(kErrorCauses),
                                [Cause](const TErrorCause& Row) { return Row.Cause == Cause; });
  // A character without a row is no error: it is simply not reported.
  if (row == std::end(kErrorCauses)) return;
  Notify(kFirstErrorCauseCode + static_cast<int32_t>(row - std::begin(kErrorCauses)), row->Text);
}
