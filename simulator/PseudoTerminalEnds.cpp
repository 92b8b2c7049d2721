/*
 * Opens the two ends of a pseudo-terminal: OpenMaster comes first, since it yields the path that
 * OpenRawSlave needs. Each descriptor has an owner from the start, so a later failure closes it.
 */
#include "PseudoTerminalEnds.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <cerrno>
#include <system_error>

// Reads errno, so call it straight after the failed call.
[[noreturn]] void ThrowErrno(const char* What) { throw std::system_error(errno, std::generic_category(), What); }

TFileDescriptor OpenMaster(std::string& SlavePath) {
  TFileDescriptor Master(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!Master.IsOpen()) ThrowErrno("posix_openpt");
  if (::grantpt(Master.Get()) != 0) ThrowErrno("grantpt");
  // Until the slave is unlocked, opening it fails.
  if (::unlockpt(Master.Get()) != 0) ThrowErrno("unlockpt");
  char Name[128];
  if (::ptsname_r(Master.Get(), Name, sizeof Name) != 0) ThrowErrno("ptsname_r");
  SlavePath = Name;
  return Master;
}

TFileDescriptor OpenRawSlave(const std::string& SlavePath) {
  TFileDescriptor Slave(::open(SlavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!Slave.IsOpen()) ThrowErrno("open pseudo-terminal slave");
  termios Settings{};
  // Read first, since cfmakeraw changes only some of the settings.
  if (::tcgetattr(Slave.Get(), &Settings) != 0) ThrowErrno("tcgetattr");
  ::cfmakeraw(&Settings);
  ::cfsetspeed(&Settings, B9600);
  if (::tcsetattr(Slave.Get(), TCSANOW, &Settings) != 0) ThrowErrno("tcsetattr");
  return Slave;
}
