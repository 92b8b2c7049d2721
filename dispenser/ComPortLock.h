#pragma once
// The lock beside a published port: whoever publishes a pseudo-terminal as
// COM port N (the virtual dispenser) holds an exclusive lock on the file
// comN.lock next to the entry comN for its whole life, and writes into it
// its pid and the device it published. A pseudo-terminal number is given to
// the next pseudo-terminal once its owner is gone, so a link into /dev/pts is
// followed only while that lock says its live holder published that device.
#include <sys/types.h>

#include <string>

// Entry's lock file: Entry + ".lock".
std::string ComPortLockPath(const std::string& Entry);

// True when a live process holds Entry's lock and published Device there.
bool IsPublishedByLiveHolder(const std::string& Entry, const std::string& Device);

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

 private:
  void Release();

  int FDescriptor = -1;
  std::string FPath;
  std::string FFailure;
};
