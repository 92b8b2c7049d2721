#include "LockFileKeeper.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

TLockFileKeeper::TLockFileKeeper(std::string LockFile)
    : FLockFile(std::move(LockFile)), FProcess("/bin/sleep", {"600"}), FPid(FProcess.Pid()) {
  errno = 0;
  std::ofstream File(FLockFile);
  File << LockFileText(FPid);
  // The stream keeps the system's reason for a failed open or write in errno.
  if (!File.flush()) throw std::system_error(errno, std::generic_category(), "cannot write the lock file " + FLockFile);
}

TLockFileKeeper::~TLockFileKeeper() {
  // Only its own: the file may be another program's by now.
  std::ifstream File(FLockFile);
  if (std::string(std::istreambuf_iterator<char>(File), {}) == LockFileText(FPid)) ::unlink(FLockFile.c_str());
}

void TLockFileKeeper::Crash() {
  // Pid() of a process that has been waited for is gone: never signal it.
  if (FProcess.Pid() <= 0) return;
  FProcess.Signal(SIGKILL);
  FProcess.Wait(std::chrono::seconds(5));
}

std::string LockFileText(pid_t Pid) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "%10d\n", static_cast<int>(Pid));
  return Text;
}
