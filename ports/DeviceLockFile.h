#pragma once
// The lock files by which serial terminal programs keep a port: in /run/lock,
// "LCK.." and the device's path under /dev with '/' as '_' (LCK..ttyUSB0 for
// /dev/ttyUSB0, LCK..pts_3 for /dev/pts/3), holding the holder's pid as ten
// characters and a newline ("      4242\n"). Such programs take no flock and
// set no exclusive flag, so their file is the only sign that they have the
// port; a file whose process is gone is stale and means nothing. The serial
// layer keeps one too while a port is its own, so that they see it as well.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folder of the lock files: /run/lock, or for tests, which must not
// depend on the machine's lock files, KESMAR_TEST_LOCK_FOLDER when set.
std::string DeviceLockFolder();

// Device's lock file in Folder; empty when Device (a path with every link
// followed) is not under /dev.
std::string DeviceLockFilePath(const std::string& Folder, const std::string& Device);

// The pid a lock file's text names, with blanks around it or none; nullopt
// when it names none.
std::optional<pid_t> LockFilePid(std::string_view Text);

// The lock files that may keep the device Path leads to: the device's own,
// then those named after each link on the way, as programs name the file
// after the path they were given: by its path under /dev, and by its last
// name alone (LCK..ttyV0 for the link /dev/ttyV0, LCK..com2 for com2).
std::vector<std::string> DeviceLockFilePaths(const std::string& Folder, const std::string& Path);

// A live process other than this one that keeps a port by its lock file.
struct TLockFileHolder {
  pid_t Pid = 0;
  std::string File;
};

// The first of DeviceLockFilePaths(DeviceLockFolder(), Path) that a live
// process other than this one keeps; nullopt when every file is missing,
// stale, or unreadable.
std::optional<TLockFileHolder> DeviceLockFileHolder(const std::string& Path);

// Removes the lock files this process keeps, and no other: for a way out
// that runs no destructor, a signal's handler as the process ends. Safe in a
// signal handler.
void RemoveKeptLockFiles();

// Device's lock file, kept for this process while the object lives.
class TDeviceLockFile {
 public:
  // Makes Device's lock file for this process, unless a live process keeps
  // one (then Holder() names it). A stale file is replaced. An empty one is
  // waited for briefly: its maker writes its pid next. Where no file can be
  // made (no such folder, or one this user may not write), the result keeps
  // none and the port is used without it.
  static TDeviceLockFile Take(const std::string& Device);

  TDeviceLockFile() = default;
  // Removes the file, if it is still ours.
  ~TDeviceLockFile();
  TDeviceLockFile(TDeviceLockFile&& Other) noexcept;
  TDeviceLockFile& operator=(TDeviceLockFile&& Other) noexcept;
  TDeviceLockFile(const TDeviceLockFile&) = delete;
  TDeviceLockFile& operator=(const TDeviceLockFile&) = delete;

  bool IsKept() const { return !FPath.empty(); }
  // The live process whose lock file kept the device from us.
  std::optional<pid_t> Holder() const { return FHolder; }

 private:
  void Release();

  std::string FPath;  // our file, empty when we keep none
  ino_t FInode = 0;   // its inode: a file made anew in its place is not ours
  int FSlot = -1;     // where RemoveKeptLockFiles finds it, if anywhere
  std::optional<pid_t> FHolder;
};
