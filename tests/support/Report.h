#pragma once
// One (code, text) pair as the driver reported it, printed as the log shows it.
#include <cstdint>
#include <ostream>
#include <string>

struct TReport {
  int32_t Code;
  std::string Text;
  bool operator==(const TReport&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const TReport& Report) {
  return Out << Report.Code << " : " << Report.Text;
}
