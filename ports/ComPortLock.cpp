/*
 * Keeps one publisher per port entry by an flock on a file beside it, and lets others see who
 * holds it. A publisher goes through Take, then Record, and Release ends its hold, while
 * LookAtComPortLock reads the same file without locking it. Files are compared by device and
 * inode, since the path may be unlinked and made anew while a descriptor still refers to the old
 * file. FInherited and FRecorded tell Release whether the file may be removed.
 */
#include "ComPortLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <utility>

#include "FileFacts.h"
#include "ProcessTable.h"
#include "Translate.h"

namespace {

bool IsPseudoTerminalPath(const std::filesystem::path& Path) {
  return Path.lexically_normal().string().starts_with("/dev/pts/");
}

// An inode number is unique only within one file system, so the device must match too.
bool SameFile(const struct stat& First, const struct stat& Second) {
  return First.st_dev == Second.st_dev && First.st_ino == Second.st_ino;
}

std::string Contents(int Descriptor) {
  std::string Text;
  char Chunk[512];
  for (off_t Offset = 0;;) {
    const ssize_t Read = ::pread(Descriptor, Chunk, sizeof Chunk, Offset);
    // End of file and a read error both end here, with whatever was read so far.
    if (Read <= 0) return Text;
    Text.append(Chunk, static_cast<std::size_t>(Read));
    Offset += Read;
  }
}

std::optional<TPortPublisher> RecordIn(int Descriptor) {
  std::istringstream Fields(Contents(Descriptor));
  TPortPublisher Publisher;
  // "4242 /dev/pts/3" gives pid 4242 and that device; an empty file, a pid alone or a pid of 0
  // gives nullopt.
  if (!(Fields >> Publisher.Pid >> Publisher.Device) || Publisher.Pid <= 0) return std::nullopt;
  return Publisher;
}

}  // namespace

std::string ComPortLockPath(const std::string& Entry) { return Entry + ".lock"; }

bool LinksToPseudoTerminal(const std::string& Entry) {
  const std::optional<std::string> Target = LinkTarget(Entry);
  if (!Target) return false;
  // A relative target starts from the link's folder; an absolute one replaces that folder
  // altogether.
  const std::filesystem::path Where = std::filesystem::path(Entry).parent_path() / *Target;
  const std::string Canonical = CanonicalPath(Where);
  // The text is tested without touching the file system, so a link whose pseudo-terminal is gone
  // still counts.
  return IsPseudoTerminalPath(Where) || (!Canonical.empty() && IsPseudoTerminalPath(Canonical));
}

TComPortLockState LookAtComPortLock(const std::string& Entry) {
  TComPortLockState State;
  const int Descriptor = ::open(ComPortLockPath(Entry).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (Descriptor < 0) {
    // Only ENOENT means no lock file; a refused open, or a symbolic link in its place, is reported
    // as existing with an error.
    State.Exists = errno != ENOENT;
    if (State.Exists) State.Error = errno;
    return State;
  }
  State.Exists = true;
  struct stat Status {};
  if (::fstat(Descriptor, &Status) == 0)
    State.Holder = FlockHolder(Status.st_dev, Status.st_ino);
  else
    State.Error = errno;
  State.Record = RecordIn(Descriptor);
  ::close(Descriptor);
  return State;
}

// Opens Path, making it when it is missing; Made tells which.
int OpenLockFile(const std::string& Path, bool& Made) {
  for (;;) {
    // O_EXCL makes creating the file and learning who created it a single step.
    const int Descriptor = ::open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Descriptor >= 0 || errno != EEXIST) {
      Made = Descriptor >= 0;
      return Descriptor;
    }
    const int Existing = ::open(Path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // Removed by its holder between the two opens: make it afresh.
    if (Existing >= 0 || errno != ENOENT) {
      Made = false;
      return Existing;
    }
  }
}

TComPortLock TComPortLock::Take(const std::string& Entry) {
  TComPortLock Lock;
  const std::string Path = ComPortLockPath(Entry);
  for (;;) {
    bool Made = false;
    const int Descriptor = OpenLockFile(Path, Made);
    if (Descriptor < 0) {
      Lock.FFailure = Tr("cannot make {1}: {2}", {Path, std::strerror(errno)});
      return Lock;
    }
    struct stat Held {};
    if (::flock(Descriptor, LOCK_EX | LOCK_NB) != 0) {
      // Saved at once, because the calls below may overwrite errno.
      const int Error = errno;
      std::optional<pid_t> Holder;
      if (::fstat(Descriptor, &Held) == 0) Holder = FlockHolder(Held.st_dev, Held.st_ino);
      ::close(Descriptor);
      if (Error != EWOULDBLOCK)
        Lock.FFailure = Tr("cannot lock {1}: {2}", {Path, std::strerror(Error)});
      else if (Holder)
        Lock.FFailure = Tr("{1} is published by {2}, which is still running", {Entry, ProcessLabel(*Holder)});
      else
        Lock.FFailure = Tr("{1} is published by another process, which is still running", {Entry});
      return Lock;
    }
    // The file may have been removed by the holder before us on its way out,
    // after we opened it: a lock on it would keep no one else out.
    struct stat Named {};
    if (::fstat(Descriptor, &Held) == 0 && ::lstat(Path.c_str(), &Named) == 0 && SameFile(Held, Named)) {
      Lock.FDescriptor = Descriptor;
      Lock.FPath = Path;
      Lock.FInherited = !Made;
      return Lock;
    }
    ::close(Descriptor);
  }
}

bool TComPortLock::Record(const std::string& Device) {
  const std::string Owner = std::to_string(::getpid()) + " " + Device + "\n";
  // Emptied first, so that a shorter record leaves no tail of a longer one: "/dev/pts/3" over
  // "/dev/pts/12".
  if (::ftruncate(FDescriptor, 0) == 0) {
    // From here on the file holds no one else's record.
    FRecorded = true;
    if (::pwrite(FDescriptor, Owner.data(), Owner.size(), 0) == static_cast<ssize_t>(Owner.size())) return true;
  }
  FFailure = Tr("cannot write {1}: {2}", {FPath, std::strerror(errno)});
  return false;
}

TComPortLock::~TComPortLock() { Release(); }

// Other is left with descriptor -1, so its Release returns at once and only one object closes and
// unlinks.
TComPortLock::TComPortLock(TComPortLock&& Other) noexcept
    : FDescriptor(std::exchange(Other.FDescriptor, -1)),
      FPath(std::move(Other.FPath)),
      FFailure(std::move(Other.FFailure)),
      FInherited(Other.FInherited),
      FRecorded(Other.FRecorded) {}

TComPortLock& TComPortLock::operator=(TComPortLock&& Other) noexcept {
  if (this != &Other) {
    // The lock held so far must go first, or its descriptor would be overwritten and stay open.
    Release();
    FDescriptor = std::exchange(Other.FDescriptor, -1);
    FPath = std::move(Other.FPath);
    FFailure = std::move(Other.FFailure);
    FInherited = Other.FInherited;
    FRecorded = Other.FRecorded;
  }
  return *this;
}

void TComPortLock::Release() {
  if (FDescriptor < 0) return;
  // Removed while still held, so that whoever opened it meanwhile sees it
  // gone once the lock is free, and opens the next one.
  struct stat Held {};
  struct stat Named {};
  // An inherited file never recorded into stays, and so does a file that has since taken the same
  // path.
  if ((FRecorded || !FInherited) && ::fstat(FDescriptor, &Held) == 0 && ::lstat(FPath.c_str(), &Named) == 0 &&
      SameFile(Held, Named))
    ::unlink(FPath.c_str());
  ::close(FDescriptor);
  FDescriptor = -1;
}
