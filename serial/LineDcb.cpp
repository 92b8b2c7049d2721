/*
 * Carries line settings into a DCB and back, splitting the flag word into the DCB's bit fields and
 * joining it again. Both functions must use the same positions and widths, or a flag would change
 * its meaning on the way through.
 */
#include "LineDcb.h"

namespace {

// Count must stay below 32 for the shift. Bits(0x1011, 12, 2) moves bit 12 down to bit 0 and masks
// with 3, giving 1.
DWORD Bits(uint32_t Word, unsigned First, unsigned Count) { return (Word >> First) & ((1u << Count) - 1); }

}  // namespace

void ApplyLineSettings(DCB& Dcb, const TLineSettings& Settings) {
  Dcb.BaudRate = Settings.BaudRate;
  Dcb.ByteSize = Settings.ByteSize;
  Dcb.Parity = Settings.Parity;
  Dcb.StopBits = Settings.StopBits;
  const uint32_t Flags = Settings.Flags;
  Dcb.fBinary = Bits(Flags, 0, 1);
  Dcb.fParity = Bits(Flags, 1, 1);
  Dcb.fOutxCtsFlow = Bits(Flags, 2, 1);
  Dcb.fOutxDsrFlow = Bits(Flags, 3, 1);
  Dcb.fDtrControl = Bits(Flags, 4, 2);
  Dcb.fDsrSensitivity = Bits(Flags, 6, 1);
  Dcb.fTXContinueOnXoff = Bits(Flags, 7, 1);
  Dcb.fOutX = Bits(Flags, 8, 1);
  Dcb.fInX = Bits(Flags, 9, 1);
  Dcb.fErrorChar = Bits(Flags, 10, 1);
  Dcb.fNull = Bits(Flags, 11, 1);
  Dcb.fRtsControl = Bits(Flags, 12, 2);
  Dcb.fAbortOnError = Bits(Flags, 14, 1);
  // The upper 17 bits travel too, so that all 32 bits of the word are covered.
  Dcb.fDummy2 = Bits(Flags, 15, 17);
}

TLineSettings LineSettingsOf(const DCB& Dcb) {
  const uint32_t Flags = Dcb.fBinary | Dcb.fParity << 1 | Dcb.fOutxCtsFlow << 2 | Dcb.fOutxDsrFlow << 3 |
                         Dcb.fDtrControl << 4 | Dcb.fDsrSensitivity << 6 | Dcb.fTXContinueOnXoff << 7 | Dcb.fOutX << 8 |
                         Dcb.fInX << 9 | Dcb.fErrorChar << 10 | Dcb.fNull << 11 | Dcb.fRtsControl << 12 |
                         Dcb.fAbortOnError << 14 | Dcb.fDummy2 << 15;
  return TLineSettings{Dcb.BaudRate, Dcb.ByteSize, Dcb.Parity, Dcb.StopBits, Flags};
}
