#include "SerialDevice.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

TSerialDevice TSerialDevice::Open(const std::string& Path) {
  // O_NONBLOCK: the open must not wait for carrier, and poll does all the
  // waiting afterwards.
  TSerialDevice Device(::open(Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!Device.IsOpen() || !::isatty(Device.FDescriptor)) return {};
  // root ignores TIOCEXCL, so the advisory lock is what keeps a second
  // program out; it comes first because two programs can race between open
  // and TIOCEXCL.
  if (::flock(Device.FDescriptor, LOCK_EX | LOCK_NB) != 0) return {};
  if (::ioctl(Device.FDescriptor, TIOCEXCL) != 0) return {};
  Device.FExclusive = true;
  return Device;
}

TSerialDevice::~TSerialDevice() { Release(); }

TSerialDevice::TSerialDevice(TSerialDevice&& Other) noexcept
    : FDescriptor(std::exchange(Other.FDescriptor, -1)), FExclusive(std::exchange(Other.FExclusive, false)) {}

TSerialDevice& TSerialDevice::operator=(TSerialDevice&& Other) noexcept {
  if (this != &Other) {
    Release();
    FDescriptor = std::exchange(Other.FDescriptor, -1);
    FExclusive = std::exchange(Other.FExclusive, false);
  }
  return *this;
}

void TSerialDevice::Release() {
  if (FDescriptor < 0) return;
  // Exclusive mode belongs to the terminal, not to this descriptor: leave it
  // so that the next program can open the port.
  if (FExclusive) ::ioctl(FDescriptor, TIOCNXCL);
  ::flock(FDescriptor, LOCK_UN);
  ::close(FDescriptor);
  FDescriptor = -1;
  FExclusive = false;
}
