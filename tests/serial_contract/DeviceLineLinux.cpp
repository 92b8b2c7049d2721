/*
 * Turns a descriptor's termios settings and modem lines into a TDeviceLine that the contract tests
 * can compare. The settings are read once and each field is worked out from that copy; the modem
 * lines come from a second call, whose failure still leaves a usable result.
 */
#include "DeviceLineLinux.h"

#include <sys/ioctl.h>
#include <termios.h>

namespace {

// The rates a test line may be found at; any other reads as 0.
uint32_t BaudOf(speed_t Speed) {
  switch (Speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
  }
}

unsigned DataBitsOf(tcflag_t Control) {
  switch (Control & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

}  // namespace

std::optional<TDeviceLine> ReadDeviceLine(int Descriptor) {
  termios Terminal{};
  if (::tcgetattr(Descriptor, &Terminal) != 0) return std::nullopt;
  TDeviceLine Line;
  Line.InputBaud = BaudOf(::cfgetispeed(&Terminal));
  Line.OutputBaud = BaudOf(::cfgetospeed(&Terminal));
  Line.DataBits = DataBitsOf(Terminal.c_cflag);
  Line.Parity = (Terminal.c_cflag & PARENB) != 0;
  Line.TwoStopBits = (Terminal.c_cflag & CSTOPB) != 0;
  Line.HardwareFlow = (Terminal.c_cflag & CRTSCTS) != 0;
  Line.SoftwareFlow = (Terminal.c_iflag & (IXON | IXOFF | IXANY)) != 0;
  // One flag left on in any of the three groups is enough to count as processing.
  Line.Processing = (Terminal.c_iflag & (INPCK | ISTRIP | ICRNL | INLCR | IGNCR | PARMRK)) != 0 ||
                    (Terminal.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) != 0 || (Terminal.c_oflag & OPOST) != 0;
  Line.ReceiverOnLocalLine = (Terminal.c_cflag & (CLOCAL | CREAD)) == (CLOCAL | CREAD);
  // With both at zero a read returns at once with whatever has come, even nothing.
  Line.ReadsWaitForNothing = Terminal.c_cc[VMIN] == 0 && Terminal.c_cc[VTIME] == 0;
  int Modem = 0;
  // A pseudo-terminal has no modem lines and fails here, so Dtr and Rts stay as TDeviceLine starts
  // them.
  if (::ioctl(Descriptor, TIOCMGET, &Modem) == 0) {
    Line.Dtr = (Modem & TIOCM_DTR) != 0;
    Line.Rts = (Modem & TIOCM_RTS) != 0;
  }
  return Line;
}
