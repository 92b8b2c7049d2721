#pragma once
// Another serial program that keeps a port by a lock file alone, as terminal
// programs do: a running process (sleep) whose pid the file names, in the
// format they write. It neither opens the port nor locks it.
#include <sys/types.h>

#include <string>

#include "ChildProcess.h"

class TLockFileKeeper {
 public:
  // Starts the process and writes LockFile for it; throws when it cannot.
  explicit TLockFileKeeper(std::string LockFile);
  // Removes the file, as the program does on its way out, and ends the process.
  ~TLockFileKeeper();
  TLockFileKeeper(const TLockFileKeeper&) = delete;
  TLockFileKeeper& operator=(const TLockFileKeeper&) = delete;

  pid_t Pid() const { return FPid; }
  // Ends the process and leaves the file behind, as a crash does.
  void Crash();

 private:
  std::string FLockFile;
  TChildProcess FProcess;
  pid_t FPid;
};

// What a lock file holds for Pid: ten characters and a newline.
std::string LockFileText(pid_t Pid);
