#include "PortLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "FileFacts.h"
#include "PortMapFolder.h"

namespace {

std::string SystemError(const std::string& What) { return What + ": " + std::strerror(errno); }

// "a regular file", "a folder" or "a device", for what stands at Path.
std::string KindOf(const struct stat& Status) {
  if (S_ISREG(Status.st_mode)) return "a regular file";
  if (S_ISDIR(Status.st_mode)) return "a folder";
  if (S_ISCHR(Status.st_mode)) return "a device";
  return "neither a link nor a device";
}

// What stands at Path, when it is not ours to replace. Called with the
// port's lock held, so a link that the lock file described when we took it
// was left by a publisher that is gone; any other link is its user's.
std::optional<std::string> Obstacle(const std::string& Path, const std::string& Device,
                                    const std::optional<TPortPublisher>& Previous) {
  struct stat Status {};
  if (::lstat(Path.c_str(), &Status) != 0) return SystemError("cannot look at " + Path);
  if (!S_ISLNK(Status.st_mode)) return Path + " is " + KindOf(Status) + ", not a link";
  const std::optional<std::string> Target = LinkTarget(Path);
  if (!Target) return SystemError("cannot read the link " + Path);
  if (*Target == Device || (Previous && Previous->Device == *Target)) return std::nullopt;
  if (::stat(Path.c_str(), &Status) != 0) return Path + " points to " + *Target + ", which someone mapped there";
  return Path + " points to " + *Target + ", " + KindOf(Status) + " someone mapped there";
}

}  // namespace

TPortLink::TPortLink(std::string LinkPath, std::string Device)
    : FPath(std::move(LinkPath)), FDevice(std::move(Device)) {
  const std::string Directory = std::filesystem::path(FPath).parent_path().string();
  if (std::string Error = MakePortMapFolder(Directory); !Error.empty()) throw TPortLinkError(Error);
  if (std::string Unsafe = UnsafeMapEntryReason(FPath); !Unsafe.empty()) throw TPortLinkError(Unsafe);
  FLock = TComPortLock::Take(FPath, FDevice);
  if (!FLock.IsHeld()) throw TPortLinkError(FLock.Failure() + "; choose another --com");
  if (::symlink(FDevice.c_str(), FPath.c_str()) == 0) return;
  if (errno != EEXIST) throw TPortLinkError(SystemError("cannot make " + FPath));
  if (std::optional<std::string> Reason = Obstacle(FPath, FDevice, FLock.Previous()))
    throw TPortLinkError(*Reason + "; remove it or choose another --com");
  // Made aside and renamed over the stale link, so that the entry is never
  // missing in between.
  const std::string Aside = FPath + ".new." + std::to_string(::getpid());
  ::unlink(Aside.c_str());
  if (::symlink(FDevice.c_str(), Aside.c_str()) != 0) throw TPortLinkError(SystemError("cannot make " + Aside));
  if (::rename(Aside.c_str(), FPath.c_str()) != 0) {
    const std::string Message = SystemError("cannot replace " + FPath);
    ::unlink(Aside.c_str());
    throw TPortLinkError(Message);
  }
}

TPortLink::~TPortLink() {
  if (LinkTarget(FPath) == FDevice) ::unlink(FPath.c_str());
}
