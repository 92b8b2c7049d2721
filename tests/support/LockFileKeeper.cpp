#include "LockFileKeeper.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

namespace {

std::string Contents(const std::string& Path) {
  std::ifstream File(Path);
  return std::string(std::istreambuf_iterator<char>(File), {});
}

}  // namespace

TLockFileKeeper::TLockFileKeeper(std::string LockFile)
    : FLockFile(std::move(LockFile)), FProcess("/bin/sleep", {"600"}), FPid(FProcess.Pid()) {
  // The spawn returns before the new program has taken its name: until then
  // the process is named as this one, and a test that names the holder
  // would read that.
  const std::string Comm = "/proc/" + std::to_string(FPid) + "/comm";
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Contents(Comm) != "sleep\n" && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  errno = 0;
  std::ofstream File(FLockFile);
  File << LockFileText(FPid);
  // The stream keeps the system's reason for a failed open or write in errno.
  if (!File.flush()) throw std::system_error(errno, std::generic_category(), "cannot write the lock file " + FLockFile);
}

TLockFileKeeper::~TLockFileKeeper() {
  // Only its own: the file may be another program's by now.
  if (Contents(FLockFile) == LockFileText(FPid)) ::unlink(FLockFile.c_str());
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
