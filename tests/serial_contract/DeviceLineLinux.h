#pragma once
// A terminal's line set-up as the kernel holds it: termios and the modem
// lines, read from the descriptor the service opened.
#include <optional>

#include "SerialContract.h"

// Nothing when the descriptor is no terminal.
std::optional<TDeviceLine> ReadDeviceLine(int Descriptor);
