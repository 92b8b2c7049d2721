#pragma once
// The lock beside a published port: whoever publishes a pseudo-terminal as
// COM port N (the virtual dispenser) holds an exclusive lock (flock) on the
// file comN.lock next to the entry comN for its whole life and, once its
// link is in place, writes into it its pid and the link's exact text,
// "4242 /dev/pts/3\n". A pseudo-terminal number is given to the next
// pseudo-terminal once its owner is gone, so a link into /dev/pts beside such
// a file is followed only while the process it names holds it for that link;
// beside a file that no one holds it is stale, whatever the file says (its
// publisher may have been killed at any step). A link with no lock file is
// its user's own.
#include <sys/types.h>

#include <optional>
#include <string>

// Entry's lock file: Entry + ".lock".
std::string ComPortLockPath(const std::string& Entry);

// Entry is a symbolic link into /dev/pts (by its text or through further
// links): where a lock file beside it decides whether it may be followed.
bool LinksToPseudoTerminal(const std::string& Entry);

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
  // Takes Entry's lock for this process, leaving what the file says as it
  // is. When another live process holds it, or the lock file cannot be
  // made, the result holds nothing and Failure() says why.
  static TComPortLock Take(const std::string& Entry);
  // Writes this process's pid and Device into the held lock file: only once
  // the link to Device is in place, so that a record never names a link that
  // is not there yet. False, with Failure(), when it cannot be written.
  bool Record(const std::string& Device);

  TComPortLock() = default;
  // Removes the lock file when this process wrote it or made it, then lets
  // the lock go: a record of someone before us stays, so that the stale
  // link it stands beside is still known as ours.
  ~TComPortLock();
  TComPortLock(TComPortLock&& Other) noexcept;
  TComPortLock& operator=(TComPortLock&& Other) noexcept;
  TComPortLock(const TComPortLock&) = delete;
  TComPortLock& operator=(const TComPortLock&) = delete;

  bool IsHeld() const { return FDescriptor >= 0; }
  const std::string& Failure() const { return FFailure; }
  // The lock file was there before this process took it: left by a
  // publisher that ended without removing it, at whatever step.
  bool Inherited() const { return FInherited; }

 private:
  void Release();

  int FDescriptor = -1;
  std::string FPath;
  std::string FFailure;
  bool FInherited = false;
  bool FRecorded = false;
};
