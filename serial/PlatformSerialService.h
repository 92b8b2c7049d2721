#pragma once
// The serial service of the machine the program runs on: the termios one on
// Linux, the kernel communications one on Windows.
#include <memory>

#include "SerialService.h"

std::unique_ptr<TSerialService> MakePlatformSerialService();
