/*
 * Defines the same factory as the Linux file, so a program links only one.
 */
#include "PlatformSerialService.h"
#include "WindowsSerialService.h"

std::unique_ptr<TSerialService> MakePlatformSerialService() { return std::make_unique<TWindowsSerialService>(); }
