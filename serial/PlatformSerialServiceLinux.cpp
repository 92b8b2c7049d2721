/*
 * Each call makes a separate termios service with no port open yet.
 */
#include "LinuxSerialService.h"
#include "PlatformSerialService.h"

std::unique_ptr<TSerialService> MakePlatformSerialService() { return std::make_unique<TLinuxSerialService>(); }
