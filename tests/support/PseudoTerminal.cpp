/*
 * Opens a pseudo-terminal pair, sets it raw and holds both ends until they are closed one by one
 * or by the destructor. Tests play the far device through the master, while the program under test
 * opens the slave by its path. WaitForInput watches the slave's queue without reading from it.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "DescriptorBytes.h"

namespace {

using TSteady = std::chrono::steady_clock;

void CloseDescriptor(int& Descriptor) {
  if (Descriptor >= 0) ::close(Descriptor);
  // The -1 lets CloseMaster or CloseSlave come before the destructor without closing a descriptor
  // number twice.
  Descriptor = -1;
}

}  // namespace

TPseudoTerminal::TPseudoTerminal() {
  FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  std::array<char, 128> Name{};
  if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0 ||
      ::ptsname_r(FMaster, Name.data(), Name.size()) != 0) {
    // Saved before the closing, which may change errno.
    const int Error = errno;
    CloseDescriptor(FMaster);
    throw std::system_error(Error, std::generic_category(), "no pseudo-terminal from /dev/ptmx");
  }
  FSlavePath = Name.data();
  // Holding the slave open keeps the line up between other users of it: on Linux, reading the
  // master fails with EIO once the last slave descriptor is closed.
  FSlave = ::open(FSlavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Raw mode stops the terminal from echoing what the master writes or changing bytes on the way.
  termios Terminal{};
  if (FSlave < 0 || ::tcgetattr(FSlave, &Terminal) != 0) {
    const int Error = errno;
    CloseDescriptor(FSlave);
    CloseDescriptor(FMaster);
    throw std::system_error(Error, std::generic_category(), "the pseudo-terminal " + FSlavePath + " cannot be opened");
  }
  ::cfmakeraw(&Terminal);
  ::tcsetattr(FSlave, TCSANOW, &Terminal);
}

TPseudoTerminal::~TPseudoTerminal() {
  CloseDescriptor(FSlave);
  CloseDescriptor(FMaster);
}

void TPseudoTerminal::CloseMaster() { CloseDescriptor(FMaster); }

void TPseudoTerminal::CloseSlave() { CloseDescriptor(FSlave); }

void TPseudoTerminal::WriteMaster(const std::vector<uint8_t>& Bytes) { WriteAllBytes(FMaster, Bytes); }

std::vector<uint8_t> TPseudoTerminal::ReadMaster(std::size_t Count, std::chrono::milliseconds Timeout) {
  return ReadBytesFor(FMaster, Count, Timeout);
}

bool TPseudoTerminal::WaitForInput(std::size_t Count, std::chrono::milliseconds Timeout) {
  const auto Deadline = TSteady::now() + Timeout;
  for (;;) {
    int Waiting = 0;
    // FIONREAD only counts the queued bytes, so the program under test still receives them.
    if (::ioctl(FSlave, FIONREAD, &Waiting) != 0) return false;
    if (static_cast<std::size_t>(Waiting) >= Count) return true;
    // Checked after the count, so even a zero timeout gets one look at the queue.
    if (TSteady::now() >= Deadline) return false;
    // Readiness tells of the first byte only; the rest of a burst may still
    // be on its way to the queue, so then look again a millisecond later.
    pollfd Poll{FSlave, POLLIN, 0};
    if (Waiting == 0)
      ::poll(&Poll, 1, PollMillisecondsLeft(Deadline));
    else
      ::poll(nullptr, 0, 1);
  }
}
