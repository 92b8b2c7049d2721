// Line settings to termios and back, without a terminal. (A pseudo-terminal
// forces 8 data bits and no parity, so framing is checked here.)
#include <gtest/gtest.h>

#include "LineTermios.h"

namespace {

// Each accepted row is applied to a termios filled beforehand with contrary settings, so a bit
// that is merely left alone shows up as a failure. The outcome is compared through masks, then
// turned back into line settings that must equal the row's. A second table holds settings for
// which the conversion must return false.
struct TSettingsCase {
  const char* Name;
  TLineSettings Settings;
  tcflag_t ControlBits;  // the framing and flow bits of c_cflag expected
  tcflag_t InputBits;    // the flow and parity-check bits of c_iflag expected
};

// Only these bits are compared. The speed is not among them, nor is HUPCL, so a difference there
// does not fail the mask checks.
constexpr tcflag_t kControlMask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CLOCAL | CREAD;
constexpr tcflag_t kInputMask = INPCK | IXON | IXOFF | IXANY;
// Expected in every accepted row: CLOCAL ignores the modem control lines and CREAD turns the
// receiver on.
constexpr tcflag_t kLocal = CLOCAL | CREAD;

// Settings run as baud rate, data bits, parity, stop bits, flags. Parity is 0 none, 1 odd, 2 even,
// 3 mark, 4 space; stop bits are 0 for one and 2 for two. So {19200, 7, 2, 2} must give CS7,
// PARENB and CSTOPB.
const TSettingsCase kAccepted[] = {
    {"EightNoneOne", {9600, 8, 0, 0, TLineFlag::Binary}, CS8 | kLocal, 0},
    {"SevenEvenTwo", {19200, 7, 2, 2, TLineFlag::Binary}, CS7 | PARENB | CSTOPB | kLocal, 0},
    {"FiveOdd", {1200, 5, 1, 0, TLineFlag::Binary}, CS5 | PARENB | PARODD | kLocal, 0},
    {"SixMark", {115200, 6, 3, 0, TLineFlag::Binary}, CS6 | PARENB | PARODD | CMSPAR | kLocal, 0},
    {"EightSpace", {4000000, 8, 4, 0, TLineFlag::Binary}, CS8 | PARENB | CMSPAR | kLocal, 0},
    {"EveryFlowControl",
     {50, 8, 2, 0,
      TLineFlag::Binary | TLineFlag::ParityCheck | TLineFlag::CtsOutputFlow | TLineFlag::XonXoffOutput |
          TLineFlag::XonXoffInput},
     CS8 | PARENB | CRTSCTS | kLocal,
     INPCK | IXON | IXOFF},
};

class LineTermiosTest : public testing::TestWithParam<TSettingsCase> {};

TEST_P(LineTermiosTest, RawLineWithTheSettingsAndBack) {
  const TSettingsCase& Case = GetParam();
  // Start from a cooked line with every kind of flow control, as a port
  // left behind by another program may be.
  termios Terminal{};
  // ISTRIP would cut the eighth bit off each byte and ICRNL would turn 0x0D into 0x0A, so both
  // must be gone afterwards. No row expects IXANY, so it must always be cleared.
  Terminal.c_iflag = ICRNL | IXON | IXOFF | IXANY | INPCK | ISTRIP;
  Terminal.c_oflag = OPOST | ONLCR;
  Terminal.c_cflag = CS7 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
  Terminal.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
  Terminal.c_cc[VMIN] = 1;
  Terminal.c_cc[VTIME] = 5;

  ASSERT_TRUE(ApplyLineSettings(Terminal, Case.Settings));
  EXPECT_EQ(Terminal.c_cflag & kControlMask, Case.ControlBits);
  EXPECT_EQ(Terminal.c_iflag & kInputMask, Case.InputBits);
  EXPECT_EQ(Terminal.c_iflag & (ICRNL | ISTRIP), 0u);
  EXPECT_EQ(Terminal.c_oflag & OPOST, 0u);
  EXPECT_EQ(Terminal.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  // With both at zero a read returns at once with whatever has arrived, so any waiting has to be
  // done outside the terminal's own settings.
  EXPECT_EQ(Terminal.c_cc[VMIN], 0);
  EXPECT_EQ(Terminal.c_cc[VTIME], 0);

  const TLineSettings Back = LineSettingsOf(Terminal);
  // The way back is the only check on the speed, which the masks leave out.
  EXPECT_EQ(Back.BaudRate, Case.Settings.BaudRate);
  EXPECT_EQ(Back.ByteSize, Case.Settings.ByteSize);
  EXPECT_EQ(Back.Parity, Case.Settings.Parity);
  EXPECT_EQ(Back.StopBits, Case.Settings.StopBits);
  EXPECT_EQ(Back.Flags, Case.Settings.Flags);
}

INSTANTIATE_TEST_SUITE_P(Accepted, LineTermiosTest, testing::ValuesIn(kAccepted),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TRefusedCase {
  const char* Name;
  TLineSettings Settings;
};

// A stop bits value of 1 means one and a half, which is refused even with 5 data bits, though 0
// and 2 are accepted.
const TRefusedCase kRefused[] = {
    {"UnknownBaudRate", {12345, 8, 0, 0, TLineFlag::Binary}},
    {"ZeroBaudRate", {0, 8, 0, 0, TLineFlag::Binary}},
    {"FourDataBits", {9600, 4, 0, 0, TLineFlag::Binary}},
    {"NineDataBits", {9600, 9, 0, 0, TLineFlag::Binary}},
    {"UnknownParity", {9600, 8, 5, 0, TLineFlag::Binary}},
    {"OneAndAHalfStopBits", {9600, 5, 0, 1, TLineFlag::Binary}},
    {"UnknownStopBits", {9600, 8, 0, 3, TLineFlag::Binary}},
    {"DsrHandshake", {9600, 8, 0, 0, TLineFlag::Binary | TLineFlag::DsrOutputFlow}},
};

class LineTermiosRefusedTest : public testing::TestWithParam<TRefusedCase> {};

TEST_P(LineTermiosRefusedTest, NoTermiosForm) {
  termios Terminal{};
  EXPECT_FALSE(ApplyLineSettings(Terminal, GetParam().Settings));
}

INSTANTIATE_TEST_SUITE_P(Refused, LineTermiosRefusedTest, testing::ValuesIn(kRefused),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
