/*
 * Translates line settings to and from a termios in memory; neither direction touches a device.
 * ApplyLineSettings refuses what it cannot express, then makes the terminal raw and sets the
 * wanted bits on top. LineSettingsOf reads the same bits back through the same tables, so a new
 * speed or parity needs only its table entry to work both ways. Flags without a termios
 * counterpart here are lost on the way.
 */
#include "LineTermios.h"

#include <array>
#include <optional>
#include <utility>

namespace {

// Speed codes need not equal the rates they stand for, so both directions search this table.
constexpr std::array<std::pair<uint32_t, speed_t>, 30> kSpeeds{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

// Byte sizes 5 to 8, indexed from 5.
constexpr std::array<tcflag_t, 4> kByteSizes{CS5, CS6, CS7, CS8};

// Parity codes: 0 none, 1 odd, 2 even, 3 mark, 4 space.
constexpr std::array<tcflag_t, 5> kParities{0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD, PARENB | CMSPAR};
// All three bits are needed to tell the codes apart: without CMSPAR, space (4) would read back as
// even (2).
constexpr tcflag_t kParityBits = PARENB | PARODD | CMSPAR;

// Stop bit codes: 0 one, 2 two; 1 (one and a half) has no termios form.
constexpr uint8_t kTwoStopBits = 2;

std::optional<speed_t> SpeedOf(uint32_t BaudRate) {
  for (const auto& [Rate, Speed] : kSpeeds)
    if (Rate == BaudRate) return Speed;
  return std::nullopt;
}

// A speed outside the table gives 0, which ApplyLineSettings in turn refuses, since no entry has
// that rate.
uint32_t BaudRateOf(speed_t Speed) {
  for (const auto& [Rate, Code] : kSpeeds)
    if (Code == Speed) return Rate;
  return 0;
}

void SetFlag(tcflag_t& Word, tcflag_t Bits, bool On) { Word = On ? (Word | Bits) : (Word & ~Bits); }

}  // namespace

bool ApplyLineSettings(termios& Terminal, const TLineSettings& Settings) {
  const auto Speed = SpeedOf(Settings.BaudRate);
  // These checks come before the first change, so a refusal here leaves Terminal as it was. They
  // also keep the table indexes below in range.
  if (!Speed || Settings.ByteSize < 5 || Settings.ByteSize > 8 || Settings.Parity >= kParities.size() ||
      (Settings.StopBits != 0 && Settings.StopBits != kTwoStopBits) || (Settings.Flags & TLineFlag::DsrOutputFlow) != 0)
    return false;

  ::cfmakeraw(&Terminal);
  // By now cfmakeraw has changed Terminal, so after a failure here its contents are not the old
  // settings.
  if (::cfsetispeed(&Terminal, *Speed) != 0 || ::cfsetospeed(&Terminal, *Speed) != 0) return false;
  // The new codes are ORed in, so the old ones must go first: CS8, which cfmakeraw sets, would
  // otherwise swallow a smaller size. Seven bits with even parity then adds CS7 and PARENB.
  Terminal.c_cflag &= ~(CSIZE | kParityBits | CSTOPB);
  Terminal.c_cflag |= kByteSizes[Settings.ByteSize - 5] | kParities[Settings.Parity];
  SetFlag(Terminal.c_cflag, CSTOPB, Settings.StopBits == kTwoStopBits);
  // CLOCAL: the line is used whatever the modem lines say.
  Terminal.c_cflag |= CLOCAL | CREAD;
  // The CTS flag alone decides this; the RTS control bits of the word are not consulted.
  SetFlag(Terminal.c_cflag, CRTSCTS, (Settings.Flags & TLineFlag::CtsOutputFlow) != 0);
  SetFlag(Terminal.c_iflag, INPCK, (Settings.Flags & TLineFlag::ParityCheck) != 0);
  SetFlag(Terminal.c_iflag, IXON, (Settings.Flags & TLineFlag::XonXoffOutput) != 0);
  SetFlag(Terminal.c_iflag, IXOFF, (Settings.Flags & TLineFlag::XonXoffInput) != 0);
  // cfmakeraw leaves IXANY alone, and with it set any character, not just XON, would restart
  // stopped output.
  Terminal.c_iflag &= ~IXANY;
  // Reads never wait inside the terminal: poll does the waiting, under the
  // port's time-outs.
  Terminal.c_cc[VMIN] = 0;
  Terminal.c_cc[VTIME] = 0;
  return true;
}

TLineSettings LineSettingsOf(const termios& Terminal) {
  TLineSettings Settings;
  // Only the output speed is read, as ApplyLineSettings sets both speeds alike.
  Settings.BaudRate = BaudRateOf(::cfgetospeed(&Terminal));
  for (std::size_t Index = 0; Index < kByteSizes.size(); ++Index)
    if ((Terminal.c_cflag & CSIZE) == kByteSizes[Index]) Settings.ByteSize = static_cast<uint8_t>(Index + 5);
  // A combination outside the table, such as PARODD without PARENB, matches nothing and leaves
  // Parity at its initial value.
  for (std::size_t Code = 0; Code < kParities.size(); ++Code)
    if ((Terminal.c_cflag & kParityBits) == kParities[Code]) Settings.Parity = static_cast<uint8_t>(Code);
  Settings.StopBits = (Terminal.c_cflag & CSTOPB) != 0 ? kTwoStopBits : 0;
  // Linux has no text mode for serial lines: every port is binary.
  Settings.Flags = TLineFlag::Binary;
  if ((Terminal.c_iflag & INPCK) != 0) Settings.Flags |= TLineFlag::ParityCheck;
  if ((Terminal.c_cflag & CRTSCTS) != 0) Settings.Flags |= TLineFlag::CtsOutputFlow;
  if ((Terminal.c_iflag & IXON) != 0) Settings.Flags |= TLineFlag::XonXoffOutput;
  if ((Terminal.c_iflag & IXOFF) != 0) Settings.Flags |= TLineFlag::XonXoffInput;
  return Settings;
}
