#include "SerialDevice.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "FileFacts.h"
#include "ProcessTable.h"
#include "Translate.h"

namespace {

// Each open of /dev/ptmx makes a new pseudo-terminal: there is no port
// behind it. /dev/tty is whatever terminal the opener's session runs in.
const dev_t kMultiplexer = makedev(5, 2);
const dev_t kOwnTerminal = makedev(5, 0);

// Why the open terminal Descriptor is not a port to use, if it is not.
std::string RefusalOf(int Descriptor, const std::string& Path) {
  struct stat Status {};
  if (::fstat(Descriptor, &Status) != 0) return {};
  const std::string Canonical = CanonicalPath(Path);
  const std::string& Device = Canonical.empty() ? Path : Canonical;
  if (Status.st_rdev == kMultiplexer)
    return Tr("{1} is the pseudo-terminal multiplexer, which makes a new terminal on every open, not a port", {Device});
  // /dev/tty is the opener's own session's terminal.
  const std::optional<pid_t> Session =
      Status.st_rdev == kOwnTerminal ? std::optional<pid_t>(::getpid()) : ProcessControlledBy(Status.st_rdev);
  if (!Session) return {};
  return Tr("{1} is the controlling terminal of {2}, a login session's terminal, not a port",
            {Device, ProcessLabel(*Session)});
}

bool IsJudged(int Descriptor, const std::optional<TFileIdentity>& Judged) {
  struct stat Status {};
  return Judged && ::fstat(Descriptor, &Status) == 0 && IdentityOf(Status) == *Judged;
}

}  // namespace

TSerialDevice TSerialDevice::Failed(int Error, std::string Refusal) {
  TSerialDevice Device;
  Device.FOpenError = Error;
  Device.FRefusal = std::move(Refusal);
  return Device;
}

TSerialDevice TSerialDevice::Open(const std::string& Path) { return OpenDevice(Path, nullptr); }

TSerialDevice TSerialDevice::OpenAsJudged(const std::string& Path, const std::optional<TFileIdentity>& Judged) {
  return OpenDevice(Path, &Judged);
}

TSerialDevice TSerialDevice::OpenDevice(const std::string& Path, const std::optional<TFileIdentity>* Judged) {
  // Before the open: a port that a program keeps by its lock file alone is
  // not touched. Ours tells such programs that the port is taken, and goes
  // with this object on every failure below.
  TDeviceLockFile LockFile = TDeviceLockFile::Take(CanonicalPath(Path));
  if (LockFile.Holder() || DeviceLockFileHolder(Path)) return Failed(EBUSY);
  // O_NONBLOCK: the open must not wait for carrier, and poll does all the
  // waiting afterwards.
  TSerialDevice Device(::open(Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!Device.IsOpen()) return Failed(errno);
  // The path is looked up once more by the open: what it led to when it was
  // judged is the only device that may be used.
  if (Judged && !IsJudged(Device.FDescriptor, *Judged))
    return Failed(0, Tr("{1} changed while it was opened: it leads to another device than the one checked, so it "
                        "is not used; open the port again",
                        {Path}));
  if (!::isatty(Device.FDescriptor)) return Failed(errno);
  // Checked on the open descriptor, so the answer is about the device held.
  if (std::string Refusal = RefusalOf(Device.FDescriptor, Path); !Refusal.empty()) return Failed(0, std::move(Refusal));
  // A program that has the port open by any path, with neither lock nor
  // lock file nor the exclusive flag, would share the line with us.
  if (struct stat Status{}; ::fstat(Device.FDescriptor, &Status) == 0 && ProcessWithDeviceOpen(Status.st_rdev))
    return Failed(EBUSY);
  // root ignores TIOCEXCL, so the advisory lock is what keeps a second
  // program out; it comes first because two programs can race between open
  // and TIOCEXCL.
  if (::flock(Device.FDescriptor, LOCK_EX | LOCK_NB) != 0) return Failed(errno);
  if (::ioctl(Device.FDescriptor, TIOCEXCL) != 0) return Failed(errno);
  Device.FExclusive = true;
  // The kernel raises DTR and RTS at every open of a real port. A device that
  // takes DTR as its reset line sees them up only until this call, not until
  // the line has been set up. A pseudo-terminal has no lines to drop.
  int ModemLines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(Device.FDescriptor, TIOCMBIC, &ModemLines);
  termios Found{};
  if (::tcgetattr(Device.FDescriptor, &Found) != 0) return Failed(errno);
  Device.FFound = Found;
  Device.FLockFile = std::move(LockFile);
  return Device;
}

TSerialDevice::~TSerialDevice() { Release(); }

TSerialDevice::TSerialDevice(TSerialDevice&& Other) noexcept
    : FDescriptor(std::exchange(Other.FDescriptor, -1)),
      FExclusive(std::exchange(Other.FExclusive, false)),
      FFound(std::exchange(Other.FFound, std::nullopt)),
      FLockFile(std::move(Other.FLockFile)),
      FOpenError(Other.FOpenError),
      FRefusal(std::move(Other.FRefusal)) {}

TSerialDevice& TSerialDevice::operator=(TSerialDevice&& Other) noexcept {
  if (this != &Other) {
    Release();
    FDescriptor = std::exchange(Other.FDescriptor, -1);
    FExclusive = std::exchange(Other.FExclusive, false);
    FFound = std::exchange(Other.FFound, std::nullopt);
    FLockFile = std::move(Other.FLockFile);
    FOpenError = Other.FOpenError;
    FRefusal = std::move(Other.FRefusal);
  }
  return *this;
}

void TSerialDevice::Release() {
  if (FDescriptor < 0) return;
  // The port is left as it was found. TCSANOW: waiting for the output to
  // drain could wait forever on a far end that no longer reads.
  if (FFound) ::tcsetattr(FDescriptor, TCSANOW, &*FFound);
  // Exclusive mode belongs to the terminal, not to this descriptor: leave it
  // so that the next program can open the port.
  if (FExclusive) ::ioctl(FDescriptor, TIOCNXCL);
  ::flock(FDescriptor, LOCK_UN);
  ::close(FDescriptor);
  // Removed once the port is closed, so that the file never says it is free
  // while we still have it.
  FLockFile = TDeviceLockFile();
  FDescriptor = -1;
  FExclusive = false;
  FFound.reset();
}
