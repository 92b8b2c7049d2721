#pragma once
// Baud rates in bits per second and the termios speed codes that stand for them.
#include <termios.h>

#include <cstdint>
#include <optional>

// The speed code of a baud rate; nullopt for a rate termios has no code for.
std::optional<speed_t> SpeedOf(uint32_t BaudRate);
// The baud rate of a speed code; 0 for B0 (hang up) or an unknown code.
uint32_t BaudRateOf(speed_t Speed);
