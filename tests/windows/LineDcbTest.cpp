// Line settings and the DCB: the flag bits stand where the DCB keeps the
// same flags, and the members the settings do not hold keep their values.
#include <gtest/gtest.h>

#include <cstring>

#include "LineDcb.h"

namespace {

// The DCB's 32-bit word of flag bits, as the port receives it.
uint32_t FlagsWord(const DCB& Dcb) {
  uint32_t Word = 0;
  // The flags are bit-fields, whose address cannot be taken, so the word is found as the four
  // bytes after BaudRate and copied out whole.
  std::memcpy(&Word, reinterpret_cast<const char*>(&Dcb) + offsetof(DCB, BaudRate) + sizeof(Dcb.BaudRate),
              sizeof(Word));
  return Word;
}

// A port's state with every member set to something the settings must not
// change.
DCB ReportedByPort() {
  // Zeroing first leaves the flags not set below at 0, among them fBinary and fInX.
  DCB Dcb{};
  Dcb.DCBlength = sizeof(Dcb);
  Dcb.BaudRate = 115200;
  Dcb.ByteSize = 7;
  Dcb.Parity = EVENPARITY;
  Dcb.StopBits = TWOSTOPBITS;
  Dcb.fOutX = 1;
  // Handshake is 2 and enable is 1, so settings merged into the old bits instead of replacing them
  // would give 3 in the RtsOn case and fail there.
  Dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
  Dcb.fDtrControl = DTR_CONTROL_ENABLE;
  Dcb.XonLim = 2048;
  Dcb.XoffLim = 512;
  Dcb.XonChar = 0x11;
  Dcb.XoffChar = 0x13;
  Dcb.ErrorChar = '?';
  Dcb.EofChar = 0x1A;
  Dcb.EvtChar = '\n';
  return Dcb;
}

struct TCase {
  const char* Name;
  uint32_t Flags;
  DWORD DtrControl;
  DWORD RtsControl;
  bool XonXoff;
};

const TCase kCases[] = {
    {"BinaryAloneDropsDtrAndRts", TLineFlag::Binary, DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, false},
    {"DtrOn", TLineFlag::Binary | TLineFlag::DtrOn, DTR_CONTROL_ENABLE, RTS_CONTROL_DISABLE, false},
    {"RtsOn", TLineFlag::Binary | TLineFlag::RtsOn, DTR_CONTROL_DISABLE, RTS_CONTROL_ENABLE, false},
    {"XonXoffBothWays", TLineFlag::Binary | TLineFlag::XonXoffInput | TLineFlag::XonXoffOutput, DTR_CONTROL_DISABLE,
     RTS_CONTROL_DISABLE, true},
};

class LineDcb : public testing::TestWithParam<TCase> {};

TEST_P(LineDcb, FlagsWordIsCopiedAsItIsAndReadBack) {
  const TCase& Case = GetParam();
  DCB Dcb = ReportedByPort();
  const TLineSettings Settings{9600, 8, NOPARITY, ONESTOPBIT, Case.Flags};
  ApplyLineSettings(Dcb, Settings);

  // The whole word is compared, so a bit left over from the port's state fails the case even if no
  // member check below looks at it.
  EXPECT_EQ(FlagsWord(Dcb), Case.Flags);
  EXPECT_EQ(Dcb.fDtrControl, Case.DtrControl);
  EXPECT_EQ(Dcb.fRtsControl, Case.RtsControl);
  EXPECT_EQ(Dcb.fOutX && Dcb.fInX, Case.XonXoff);
  EXPECT_EQ(Dcb.BaudRate, 9600u);
  EXPECT_EQ(Dcb.ByteSize, 8);
  EXPECT_EQ(Dcb.Parity, NOPARITY);
  EXPECT_EQ(Dcb.StopBits, ONESTOPBIT);

  // Read back from the DCB just written, so the two conversions must undo each other.
  const TLineSettings Back = LineSettingsOf(Dcb);
  EXPECT_EQ(Back.BaudRate, Settings.BaudRate);
  EXPECT_EQ(Back.ByteSize, Settings.ByteSize);
  EXPECT_EQ(Back.Parity, Settings.Parity);
  EXPECT_EQ(Back.StopBits, Settings.StopBits);
  EXPECT_EQ(Back.Flags, Settings.Flags);
}

// The case name ends the test's name, as in
// Flags/LineDcb.FlagsWordIsCopiedAsItIsAndReadBack/DtrOn, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Flags, LineDcb, testing::ValuesIn(kCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(LineDcb, MembersTheSettingsDoNotHoldKeepThePortsValues) {
  DCB Dcb = ReportedByPort();
  ApplyLineSettings(Dcb, {9600, 8, NOPARITY, ONESTOPBIT, TLineFlag::Binary});
  // A second, untouched copy is the reference, since Dcb has been changed in place.
  const DCB Reported = ReportedByPort();
  EXPECT_EQ(Dcb.DCBlength, Reported.DCBlength);
  EXPECT_EQ(Dcb.XonLim, Reported.XonLim);
  EXPECT_EQ(Dcb.XoffLim, Reported.XoffLim);
  EXPECT_EQ(Dcb.XonChar, Reported.XonChar);
  EXPECT_EQ(Dcb.XoffChar, Reported.XoffChar);
  EXPECT_EQ(Dcb.ErrorChar, Reported.ErrorChar);
  EXPECT_EQ(Dcb.EofChar, Reported.EofChar);
  EXPECT_EQ(Dcb.EvtChar, Reported.EvtChar);
}

}  // namespace
