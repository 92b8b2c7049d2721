/*
 * Computes the block check by folding bytes together with exclusive OR, and renders bytes as hex
 * text, with HexDump building on HexByte.
 */
#include "Frame.h"

uint8_t CalcBcc(const TBuffer& Buffer, uint8_t Count) {
  uint8_t Bcc = 0;
  for (size_t i = 0; i < Count; ++i) Bcc ^= Buffer[i];
  return Bcc;
}

std::string HexByte(uint8_t Value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string Text;
  // Only a zero high digit is dropped: 0x04 gives "4", 0x50 gives "50" and 0 gives "0".
  if (Value >= 0x10) Text += kDigits[Value >> 4];
  Text += kDigits[Value & 0x0F];
  return Text;
}

std::string HexDump(const uint8_t* Bytes, size_t Count) {
  std::string Dump;
  Dump.reserve(Count * 3);
  for (size_t i = 0; i < Count; ++i) {
    Dump += ' ';
    Dump += HexByte(Bytes[i]);
  }
  return Dump;
}
