/*
 * Reads port numbers from names and digits, both through ParseComPortNumber's one range check.
 */
#include "ComPortName.h"

namespace {

constexpr std::string_view kPrefix = "Com";

}  // namespace

std::optional<uint8_t> ParseComPortName(std::string_view Name) {
  if (!Name.starts_with(kPrefix) || !Name.ends_with(':')) return std::nullopt;
  // "Com12:" leaves 6 - 3 - 1 = 2 characters, "12"; "Com:" leaves none and is refused.
  return ParseComPortNumber(Name.substr(kPrefix.size(), Name.size() - kPrefix.size() - 1));
}

std::optional<uint8_t> ParseComPortNumber(std::string_view Digits) {
  if (Digits.empty() || Digits.size() > 3 || Digits.front() == '0') return std::nullopt;
  unsigned Number = 0;
  for (char Digit : Digits) {
    if (Digit < '0' || Digit > '9') return std::nullopt;
    Number = Number * 10 + static_cast<unsigned>(Digit - '0');
  }
  // Checked before the cast, which would turn 256 into 0.
  if (Number > 255) return std::nullopt;
  return static_cast<uint8_t>(Number);
}

std::string ComPortLabel(unsigned PortNumber) { return "COM" + std::to_string(PortNumber); }
