#include "LockFileKeeper.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

TLockFileKeeper::TLockFileKeeper(std::string LockFile)
    : FLockFile(std::move(LockFile)), FProcess("/bin/sleep", {"600"}), FPid(FProcess.Pid()) {
  std::ofstream File(FLockFile);
  File << LockFileText(FPid);
  if (!File.flush()) throw std::runtime_error("cannot write " + FLockFile);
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
