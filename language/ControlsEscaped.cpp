/*
 * Copies the text byte by byte, writing control bytes as visible escapes.
 */
#include "ControlsEscaped.h"

std::string ControlsEscaped(const std::string& Text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string Line;
  Line.reserve(Text.size());
  for (const char Character : Text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not count as below 0x20.
    const auto Byte = static_cast<unsigned char>(Character);
    if (Character == '\n') {
      Line += "\\n";
    } else if (Character == '\r') {
      Line += "\\r";
    } else if (Byte < 0x20 || Byte == 0x7F) {
      Line += "\\x";
      Line += kHex[Byte >> 4];
      Line += kHex[Byte & 0x0F];
    } else {
      Line += Character;
    }
  }
  return Line;
}
