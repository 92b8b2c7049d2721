#pragma once
// Columns a UTF-8 text takes on a terminal: one for each character, so that
// a Russian letter, two bytes, counts once.
#include <cstddef>
#include <string_view>

inline std::size_t TextColumns(std::string_view Text) {
  std::size_t Count = 0;
  for (const char Byte : Text) Count += (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
  return Count;
}
