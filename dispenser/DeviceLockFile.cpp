#include "DeviceLockFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// A stale file may be replaced by another program between our look and our
// removal; after a few such turns the port is used without a file.
constexpr int kTakeAttempts = 3;

struct TFoundLockFile {
  std::optional<pid_t> Pid;
  ino_t Inode = 0;
};

// A lock file as it stands. Read without following a link and without
// waiting on anything that is no regular file: the folder is everyone's.
std::optional<TFoundLockFile> ReadLockFile(const std::string& Path) {
  const int Descriptor = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Descriptor < 0) return std::nullopt;
  struct stat Status {};
  char Text[64];
  ssize_t Length = -1;
  if (::fstat(Descriptor, &Status) == 0 && S_ISREG(Status.st_mode)) Length = ::read(Descriptor, Text, sizeof Text);
  ::close(Descriptor);
  if (Length < 0) return std::nullopt;
  return TFoundLockFile{LockFilePid(std::string_view(Text, static_cast<std::size_t>(Length))), Status.st_ino};
}

// kill with no signal only asks whether the process is there; one of
// another user answers EPERM, and is there too.
bool IsRunning(pid_t Pid) { return ::kill(Pid, 0) == 0 || errno == EPERM; }

bool IsBlank(char Character) {
  return Character == ' ' || Character == '\t' || Character == '\n' || Character == '\r' || Character == '\0';
}

}  // namespace

std::string DeviceLockFolder() {
  const char* Folder = std::getenv("KESMAR_TEST_LOCK_FOLDER");
  return Folder != nullptr && *Folder != '\0' ? Folder : "/run/lock";
}

std::string DeviceLockFilePath(const std::string& Folder, const std::string& Device) {
  constexpr std::string_view kDevices = "/dev/";
  if (!Device.starts_with(kDevices) || Device.size() == kDevices.size()) return {};
  std::string Name = Device.substr(kDevices.size());
  std::replace(Name.begin(), Name.end(), '/', '_');
  return Folder + "/LCK.." + Name;
}

std::optional<pid_t> LockFilePid(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  pid_t Pid = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Pid);
  if (Error != std::errc() || End != Text.data() + Text.size() || Pid <= 0) return std::nullopt;
  return Pid;
}

std::optional<pid_t> DeviceLockFileHolder(const std::string& Device) {
  const std::string Path = DeviceLockFilePath(DeviceLockFolder(), Device);
  if (Path.empty()) return std::nullopt;
  const std::optional<TFoundLockFile> Found = ReadLockFile(Path);
  if (!Found || !Found->Pid || !IsRunning(*Found->Pid)) return std::nullopt;
  return Found->Pid;
}

TDeviceLockFile TDeviceLockFile::Take(const std::string& Device) {
  TDeviceLockFile Lock;
  const std::string Path = DeviceLockFilePath(DeviceLockFolder(), Device);
  if (Path.empty()) return Lock;
  for (int Attempt = 0; Attempt < kTakeAttempts; ++Attempt) {
    // Made exclusively: of two programs that find the port free, one makes
    // the file and the other finds it.
    const int Descriptor = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (Descriptor >= 0) {
      char Text[16];
      const int Length = std::snprintf(Text, sizeof Text, "%10d\n", static_cast<int>(::getpid()));
      struct stat Status {};
      const bool Written =
          ::write(Descriptor, Text, static_cast<std::size_t>(Length)) == Length && ::fstat(Descriptor, &Status) == 0;
      ::close(Descriptor);
      if (!Written) {
        ::unlink(Path.c_str());
        return Lock;
      }
      Lock.FPath = Path;
      Lock.FInode = Status.st_ino;
      return Lock;
    }
    // No folder, or one this user may not write: the port goes on without.
    if (errno != EEXIST) return Lock;
    const std::optional<TFoundLockFile> Found = ReadLockFile(Path);
    // One that names no pid may be a program's that has made it and not yet
    // written it: it is neither ours to remove nor a sign of a holder.
    if (!Found || !Found->Pid) return Lock;
    if (IsRunning(*Found->Pid)) {
      Lock.FHolder = Found->Pid;
      return Lock;
    }
    // Stale. Removed only if it is still the file read, not one a program
    // made in its place meanwhile; another user's cannot be removed from a
    // sticky folder, and then the port goes on without.
    struct stat Named {};
    if (::lstat(Path.c_str(), &Named) == 0 && Named.st_ino == Found->Inode && ::unlink(Path.c_str()) != 0) return Lock;
  }
  return Lock;
}

TDeviceLockFile::~TDeviceLockFile() { Release(); }

TDeviceLockFile::TDeviceLockFile(TDeviceLockFile&& Other) noexcept
    : FPath(std::exchange(Other.FPath, {})),
      FInode(std::exchange(Other.FInode, 0)),
      FHolder(std::exchange(Other.FHolder, std::nullopt)) {}

TDeviceLockFile& TDeviceLockFile::operator=(TDeviceLockFile&& Other) noexcept {
  if (this != &Other) {
    Release();
    FPath = std::exchange(Other.FPath, {});
    FInode = std::exchange(Other.FInode, 0);
    FHolder = std::exchange(Other.FHolder, std::nullopt);
  }
  return *this;
}

void TDeviceLockFile::Release() {
  if (FPath.empty()) return;
  // Only our own: a file another program made after ours was removed names
  // its holder, who still has the port.
  const std::optional<TFoundLockFile> Found = ReadLockFile(FPath);
  if (Found && Found->Inode == FInode && Found->Pid == ::getpid()) ::unlink(FPath.c_str());
  FPath.clear();
}
