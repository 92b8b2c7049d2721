#include "PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

using TSteady = std::chrono::steady_clock;

int MillisecondsLeft(TSteady::time_point Deadline) {
  const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - TSteady::now()).count();
  return Left > 0 ? static_cast<int>(Left) : 0;
}

void CloseDescriptor(int& Descriptor) {
  if (Descriptor >= 0) ::close(Descriptor);
  Descriptor = -1;
}

}  // namespace

TPseudoTerminal::TPseudoTerminal() {
  FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  std::array<char, 128> Name{};
  if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0 ||
      ::ptsname_r(FMaster, Name.data(), Name.size()) != 0) {
    const int Error = errno;
    CloseDescriptor(FMaster);
    throw std::system_error(Error, std::generic_category(), "no pseudo-terminal from /dev/ptmx");
  }
  FSlavePath = Name.data();
  FSlave = ::open(FSlavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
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

void TPseudoTerminal::WriteMaster(const std::vector<uint8_t>& Bytes) {
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t Result = ::write(FMaster, Bytes.data() + Done, Bytes.size() - Done);
    if (Result < 0 && errno == EINTR) continue;
    if (Result < 0)
      throw std::system_error(errno, std::generic_category(), "write to the master of " + FSlavePath + " failed");
    if (Result == 0) throw std::runtime_error("write to the master of " + FSlavePath + " took no byte");
    Done += static_cast<std::size_t>(Result);
  }
}

std::vector<uint8_t> TPseudoTerminal::ReadMaster(std::size_t Count, std::chrono::milliseconds Timeout) {
  const auto Deadline = TSteady::now() + Timeout;
  std::vector<uint8_t> Bytes;
  while (Bytes.size() < Count) {
    pollfd Poll{FMaster, POLLIN, 0};
    const int Ready = ::poll(&Poll, 1, MillisecondsLeft(Deadline));
    if (Ready < 0 && errno == EINTR) continue;
    if (Ready <= 0 || (Poll.revents & POLLIN) == 0) break;
    std::array<uint8_t, 4096> Chunk{};
    const ssize_t Result = ::read(FMaster, Chunk.data(), std::min(Chunk.size(), Count - Bytes.size()));
    if (Result <= 0) break;
    Bytes.insert(Bytes.end(), Chunk.begin(), Chunk.begin() + Result);
  }
  return Bytes;
}

bool TPseudoTerminal::WaitForInput(std::size_t Count, std::chrono::milliseconds Timeout) {
  const auto Deadline = TSteady::now() + Timeout;
  for (;;) {
    int Waiting = 0;
    if (::ioctl(FSlave, FIONREAD, &Waiting) != 0) return false;
    if (static_cast<std::size_t>(Waiting) >= Count) return true;
    if (TSteady::now() >= Deadline) return false;
    // Readiness tells of the first byte only; the rest of a burst may still
    // be on its way to the queue, so then look again a millisecond later.
    pollfd Poll{FSlave, POLLIN, 0};
    if (Waiting == 0)
      ::poll(&Poll, 1, MillisecondsLeft(Deadline));
    else
      ::poll(nullptr, 0, 1);
  }
}
