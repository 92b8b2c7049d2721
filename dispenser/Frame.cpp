#include "Frame.h"

uint8_t CalcBcc(const TBuffer& Buffer, uint8_t Count) {
  uint8_t bcc = 0;
  for (size_t i = 0; i < Count; ++i) bcc ^= Buffer[i];
  return bcc;
}

std::string HexByte(uint8_t Value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  if (Value >= 0x10) text += kDigits[Value >> 4];
  text += kDigits[Value & 0x0F];
  return text;
}

std::string HexDump(const uint8_t* Bytes, size_t Count) {
  std::string dump;
  dump.reserve(Count * 3);
  for (size_t i = 0; i < Count; ++i) {
    dump += ' ';
    dump += HexByte(Bytes[i]);
  }
  return dump;
}
