#include "DeviceLockFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "FileFacts.h"

namespace {

using namespace std::chrono_literals;

// A stale file may be replaced by another program between our look and our
// removal; after a few such turns the port is used without a file.
constexpr int kTakeAttempts = 3;
// A program makes its lock file and then writes its pid into it: an empty
// file may be one in between, and is given this long from its making to be
// written. One still empty after that was left by a program that ended in
// between.
constexpr std::chrono::milliseconds kWriteTime = 1s;
constexpr std::chrono::milliseconds kLookAgain = 1ms;

struct TFoundLockFile {
  std::optional<pid_t> Pid;
  ino_t Inode = 0;
  bool Empty = false;
  timespec Made{};  // when it was last written, or made
};

// A lock file as it stands. Read without following a link and without
// waiting on anything that is no regular file: the folder is everyone's.
// Safe in a signal handler.
std::optional<TFoundLockFile> ReadLockFile(const char* Path) {
  const int Descriptor = ::open(Path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Descriptor < 0) return std::nullopt;
  struct stat Status {};
  char Text[64];
  ssize_t Length = -1;
  if (::fstat(Descriptor, &Status) == 0 && S_ISREG(Status.st_mode)) Length = ::read(Descriptor, Text, sizeof Text);
  ::close(Descriptor);
  if (Length < 0) return std::nullopt;
  return TFoundLockFile{LockFilePid(std::string_view(Text, static_cast<std::size_t>(Length))), Status.st_ino,
                        Length == 0, Status.st_mtim};
}

bool Exists(const std::string& Path) {
  struct stat Status {};
  return ::lstat(Path.c_str(), &Status) == 0;
}

// Whether the file was written, or made, within Time. A stamp ahead of the
// clock (the clock set back) counts as recent.
bool WrittenWithin(const TFoundLockFile& Found, std::chrono::milliseconds Time) {
  timespec Now{};
  ::clock_gettime(CLOCK_REALTIME, &Now);
  const auto Age =
      std::chrono::seconds(Now.tv_sec - Found.Made.tv_sec) + std::chrono::nanoseconds(Now.tv_nsec - Found.Made.tv_nsec);
  return Age < Time;
}

// Found empty, the file may be another program's between making it and
// writing its pid: looked at again until it names someone or is too old
// to be that, and never for longer than a program is given. Nullopt once
// the file has gone.
std::optional<TFoundLockFile> AwaitPid(const std::string& Path, TFoundLockFile Found) {
  const auto GiveUp = std::chrono::steady_clock::now() + kWriteTime;
  while (Found.Empty && WrittenWithin(Found, kWriteTime) && std::chrono::steady_clock::now() < GiveUp) {
    std::this_thread::sleep_for(kLookAgain);
    const std::optional<TFoundLockFile> Again = ReadLockFile(Path.c_str());
    if (!Again) return std::nullopt;
    Found = *Again;
  }
  return Found;
}

// kill with no signal only asks whether the process is there; one of
// another user answers EPERM, and is there too.
bool IsRunning(pid_t Pid) { return ::kill(Pid, 0) == 0 || errno == EPERM; }

bool IsBlank(char Character) {
  return Character == ' ' || Character == '\t' || Character == '\n' || Character == '\r' || Character == '\0';
}

// Removes the lock file at Path if it is still the one we made (Inode) and
// names us: a file another program made after ours was removed names its
// holder, who still has the port. Safe in a signal handler.
void RemoveIfOurs(const char* Path, ino_t Inode) {
  const std::optional<TFoundLockFile> Found = ReadLockFile(Path);
  if (Found && Found->Inode == Inode && Found->Pid == ::getpid()) ::unlink(Path);
}

// The files this process keeps, where a signal's handler finds them without
// allocating or locking anything. Whoever moves a slot out of kKept owns its
// contents: the thread that keeps the file, or a handler removing it.
enum TSlotState { kFree, kBusy, kKept, kRemoving };

struct TKeptSlot {
  std::atomic<int> State{kFree};
  char Path[512];
  ino_t Inode = 0;
};

// More than the ports one process opens at once (255 at most). A file with
// no slot is still removed when the port closes.
TKeptSlot KeptSlots[256];
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");

// The slot now holding Path, or -1.
int Keep(const std::string& Path, ino_t Inode) {
  if (Path.size() >= sizeof KeptSlots[0].Path) return -1;
  for (int Index = 0; Index < static_cast<int>(std::size(KeptSlots)); ++Index) {
    TKeptSlot& Slot = KeptSlots[Index];
    int Free = kFree;
    if (!Slot.State.compare_exchange_strong(Free, kBusy)) continue;
    std::memcpy(Slot.Path, Path.c_str(), Path.size() + 1);
    Slot.Inode = Inode;
    Slot.State.store(kKept);
    return Index;
  }
  return -1;
}

}  // namespace

void RemoveKeptLockFiles() {
  for (TKeptSlot& Slot : KeptSlots) {
    int Kept = kKept;
    if (Slot.State.compare_exchange_strong(Kept, kRemoving)) RemoveIfOurs(Slot.Path, Slot.Inode);
  }
}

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

std::vector<std::string> DeviceLockFilePaths(const std::string& Folder, const std::string& Path) {
  std::vector<std::string> Files;
  const auto Add = [&](std::string File) {
    if (!File.empty() && std::find(Files.begin(), Files.end(), File) == Files.end()) Files.push_back(std::move(File));
  };
  Add(DeviceLockFilePath(Folder, CanonicalPath(Path)));
  std::vector<std::string> Links = PathsOnTheWay(Path);
  Links.pop_back();  // where the links end: the device itself
  for (const std::string& Link : Links) {
    Add(DeviceLockFilePath(Folder, Link));
    const std::string Name = std::filesystem::path(Link).filename().string();
    if (!Name.empty()) Add(Folder + "/LCK.." + Name);
  }
  return Files;
}

std::optional<TLockFileHolder> DeviceLockFileHolder(const std::string& Path) {
  for (const std::string& File : DeviceLockFilePaths(DeviceLockFolder(), Path)) {
    const std::optional<TFoundLockFile> Found = ReadLockFile(File.c_str());
    if (Found && Found->Pid && *Found->Pid != ::getpid() && IsRunning(*Found->Pid))
      return TLockFileHolder{*Found->Pid, File};
  }
  return std::nullopt;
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
      Lock.FSlot = Keep(Path, Status.st_ino);
      return Lock;
    }
    // No folder, or one this user may not write: the port goes on without.
    if (errno != EEXIST) return Lock;
    std::optional<TFoundLockFile> Found = ReadLockFile(Path.c_str());
    // An empty file is someone's who has made it and not yet written it:
    // they may have the port by the time they have.
    if (Found && Found->Empty) Found = AwaitPid(Path, *Found);
    if (!Found) {
      // Removed since it was found (its maker lost the port): the place is free.
      if (!Exists(Path)) continue;
      return Lock;
    }
    // Text that names no pid is some program's own format: neither ours to
    // remove nor a sign of a holder.
    if (!Found->Pid && !Found->Empty) return Lock;
    if (Found->Pid && IsRunning(*Found->Pid)) {
      Lock.FHolder = Found->Pid;
      return Lock;
    }
    // Stale: its process is gone, or it ended before writing its pid.
    // Removed only if it is still the file read, not one a program made in
    // its place meanwhile; another user's cannot be removed from a sticky
    // folder, and then the port goes on without.
    struct stat Named {};
    if (::lstat(Path.c_str(), &Named) == 0 && Named.st_ino == Found->Inode && ::unlink(Path.c_str()) != 0) return Lock;
  }
  return Lock;
}

TDeviceLockFile::~TDeviceLockFile() { Release(); }

TDeviceLockFile::TDeviceLockFile(TDeviceLockFile&& Other) noexcept
    : FPath(std::exchange(Other.FPath, {})),
      FInode(std::exchange(Other.FInode, 0)),
      FSlot(std::exchange(Other.FSlot, -1)),
      FHolder(std::exchange(Other.FHolder, std::nullopt)) {}

TDeviceLockFile& TDeviceLockFile::operator=(TDeviceLockFile&& Other) noexcept {
  if (this != &Other) {
    Release();
    FPath = std::exchange(Other.FPath, {});
    FInode = std::exchange(Other.FInode, 0);
    FSlot = std::exchange(Other.FSlot, -1);
    FHolder = std::exchange(Other.FHolder, std::nullopt);
  }
  return *this;
}

void TDeviceLockFile::Release() {
  if (FPath.empty()) return;
  int Kept = kKept;
  // A handler that has taken the slot removes the file itself, as the
  // process ends.
  if (FSlot < 0 || KeptSlots[FSlot].State.compare_exchange_strong(Kept, kBusy)) {
    RemoveIfOurs(FPath.c_str(), FInode);
    if (FSlot >= 0) KeptSlots[FSlot].State.store(kFree);
  }
  FPath.clear();
  FSlot = -1;
}
