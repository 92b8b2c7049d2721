#pragma once
// Line settings in termios terms, both ways. Pure: the caller reads and
// writes the terminal, and sets the modem lines, which termios does not hold.
#include <termios.h>

#include "SerialService.h"

// Makes Terminal a raw line with the baud rate, framing and flow control of
// Settings, reading without any wait of its own (VMIN = VTIME = 0). False,
// with Terminal of no use, when termios has no form for a setting: an
// unknown baud rate, parity or byte size, one and a half stop bits, DSR
// handshaking.
bool ApplyLineSettings(termios& Terminal, const TLineSettings& Settings);

// The settings Terminal stands for; the DTR and RTS flags are left off.
// A speed termios has no rate for reads as baud rate 0.
TLineSettings LineSettingsOf(const termios& Terminal);
