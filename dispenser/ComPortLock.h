#pragma once
// The lock beside a published port: whoever publishes a pseudo-terminal as
// COM port N (the virtual dispenser) holds an exclusive lock (flock) on the
// file comN.lock next to the entry comN for its whole life, and writes into
// it its pid and the link's exact text, "4242 /dev/pts/3\n". A
// pseudo-terminal number is given to the next pseudo-terminal once its owner
// is gone, so a link that such a lock file describes is followed only while
// the process it names holds it. A link with no lock file is its user's own.
#include <sys/types.h>

#include <optional>
#include <string>

// Entry's lock file: Entry + ".lock".
std::string ComPortLockPath(const std::string& Entry);

// What a lock file says: who published the port, and the link's text.
struct TPortPublisher {
  pid_t Pid = 0;
  std::string Device;
};

// Entry's lock file as it stands.
struct TComPortLockState {
  bool Exists = false;
  int Error = 0;                         // errno when it is there but cannot be read
  std::optional<pid_t> Holder;           // the process that holds its lock
  std::optional<TPortPublisher> Record;  // what it says; nullopt when it names no pid and device
};
TComPortLockState LookAtComPortLock(const std::string& Entry);

class TComPortLock {
 public:
  // Takes Entry's lock for this process and Device. When another live
  // process holds it, or the lock file cannot be made, the result holds
  // nothing and Failure() says why.
  static TComPortLock Take(const std::string& Entry, const std::string& Device);

  TComPortLock() = default;
  // Removes the lock file, then lets the lock go.
  ~TComPortLock();
  TComPortLock(TComPortLock&& Other) noexcept;
  TComPortLock& operator=(TComPortLock&& Other) noexcept;
  TComPortLock(const TComPortLock&) = delete;
  TComPortLock& operator=(const TComPortLock&) = delete;

  bool IsHeld() const { return FDescriptor >= 0; }
  const std::string& Failure() const { return FFailure; }
  // What the file said when the lock was taken: the publisher before, who
  // ended without removing it; nullopt when it was new or named no one.
  const std::optional<TPortPublisher>& Previous() const { return FPrevious; }

 private:
  void Release();

  int FDescriptor = -1;
  std::string FPath;
  std::string FFailure;
  std::optional<TPortPublisher> FPrevious;
};
