/*
 * Guards a published port with an flock on a file beside its entry, and reads such a file for
 * others. Take opens, locks and checks the file, keeps the previous record and then writes its
 * own; Release removes the file and closes the descriptor. The kernel's lock says whether a
 * publisher lives, while the text only names it, so a record left by a dead process does not block
 * the next Take.
 */
#include "ComPortLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

#include "ProcessTable.h"
#include "Translate.h"

namespace {

bool SameFile(const struct stat& First, const struct stat& Second) {
  return First.st_dev == Second.st_dev && First.st_ino == Second.st_ino;
}

std::string Contents(int Descriptor) {
  std::string Text;
  char Chunk[512];
  for (off_t Offset = 0;;) {
    // Reading by offset leaves the descriptor's file position alone. A read error ends the text
    // just as the end of the file does.
    const ssize_t Read = ::pread(Descriptor, Chunk, sizeof Chunk, Offset);
    if (Read <= 0) return Text;
    Text.append(Chunk, static_cast<std::size_t>(Read));
    Offset += Read;
  }
}

std::optional<TPortPublisher> RecordIn(int Descriptor) {
  std::istringstream Fields(Contents(Descriptor));
  TPortPublisher Publisher;
  // An empty file, a missing device or a pid of zero or less gives no record. Extraction stops at
  // white space, so "4242 /dev/pts/3" yields pid 4242 and device /dev/pts/3.
  if (!(Fields >> Publisher.Pid >> Publisher.Device) || Publisher.Pid <= 0) return std::nullopt;
  return Publisher;
}

}  // namespace

std::string ComPortLockPath(const std::string& Entry) { return Entry + ".lock"; }

TComPortLockState LookAtComPortLock(const std::string& Entry) {
  TComPortLockState State;
  const int Descriptor = ::open(ComPortLockPath(Entry).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (Descriptor < 0) {
    // Only ENOENT means there is no lock file. Any other failure, such as a symbolic link refused
    // by O_NOFOLLOW, is reported as an existing file with an error.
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

TComPortLock TComPortLock::Take(const std::string& Entry, const std::string& Device) {
  TComPortLock Lock;
  const std::string Path = ComPortLockPath(Entry);
  for (;;) {
    // O_CLOEXEC matters for the lock too: a descriptor inherited by an executed program would keep
    // the flock alive after this process closed its own.
    const int Descriptor = ::open(Path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Descriptor < 0) {
      Lock.FFailure = Tr("cannot make {1}: {2}", {Path, std::strerror(errno)});
      return Lock;
    }
    struct stat Held {};
    if (::flock(Descriptor, LOCK_EX | LOCK_NB) != 0) {
      // Saved at once, because fstat, FlockHolder and close below may change errno before it is
      // examined.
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
    // For example, the old holder has inode 10 locked when we open it, then unlinks it and closes.
    // Our flock on inode 10 now succeeds, but the path is missing or names inode 11, so the loop
    // closes the descriptor and opens the path again.
    if (::fstat(Descriptor, &Held) == 0 && ::lstat(Path.c_str(), &Named) == 0 && SameFile(Held, Named)) {
      Lock.FDescriptor = Descriptor;
      Lock.FPath = Path;
      break;
    }
    ::close(Descriptor);
  }
  // Must come before the truncation below, which erases the previous publisher's record.
  Lock.FPrevious = RecordIn(Lock.FDescriptor);
  const std::string Owner = std::to_string(::getpid()) + " " + Device + "\n";
  if (::ftruncate(Lock.FDescriptor, 0) != 0 ||
      ::pwrite(Lock.FDescriptor, Owner.data(), Owner.size(), 0) != static_cast<ssize_t>(Owner.size())) {
    // The message is built before Release, whose system calls may overwrite errno.
    Lock.FFailure = Tr("cannot write {1}: {2}", {Path, std::strerror(errno)});
    Lock.Release();
  }
  return Lock;
}

TComPortLock::~TComPortLock() { Release(); }

TComPortLock::TComPortLock(TComPortLock&& Other) noexcept
    : FDescriptor(std::exchange(Other.FDescriptor, -1)),
      FPath(std::move(Other.FPath)),
      FFailure(std::move(Other.FFailure)),
      FPrevious(std::move(Other.FPrevious)) {}

TComPortLock& TComPortLock::operator=(TComPortLock&& Other) noexcept {
  if (this != &Other) {
    // Gives up the lock this object already holds before taking over the other's; otherwise its
    // descriptor would leak and stay locked.
    Release();
    FDescriptor = std::exchange(Other.FDescriptor, -1);
    FPath = std::move(Other.FPath);
    FFailure = std::move(Other.FFailure);
    FPrevious = std::move(Other.FPrevious);
  }
  return *this;
}

void TComPortLock::Release() {
  if (FDescriptor < 0) return;
  // Removed while still held, so that whoever opened it meanwhile sees it
  // gone once the lock is free, and opens the next one.
  struct stat Held {};
  struct stat Named {};
  // The path is unlinked only if it still names the file held here, so a lock file put there by
  // another process is left alone.
  if (::fstat(FDescriptor, &Held) == 0 && ::lstat(FPath.c_str(), &Named) == 0 && SameFile(Held, Named))
    ::unlink(FPath.c_str());
  ::close(FDescriptor);
  FDescriptor = -1;
}
