#pragma once
// The two ends of the pseudo-terminal a device is served on: the master the
// device works, and the slave the host opens by its name.
#include <string>

#include "FileDescriptor.h"

[[noreturn]] void ThrowErrno(const char* What);

// Makes the master side, non-blocking, and returns it with the slave's name.
// Throws std::system_error when it cannot.
TFileDescriptor OpenMaster(std::string& SlavePath);

// Opens the slave raw at 9600 baud, so that no byte is echoed, translated or
// held back before the host side sets the line up itself. Held open by the
// device, it keeps the master from seeing a hang-up while no host has the
// port. Throws std::system_error when it cannot.
TFileDescriptor OpenRawSlave(const std::string& SlavePath);
