#include "PortLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "FileFacts.h"
#include "PortMapFolder.h"
#include "Translate.h"

namespace {

std::string SystemError(const std::string& What) { return What + ": " + std::strerror(errno); }

// "a regular file", "a folder" or "a device", for what stands at Path.
std::string KindOf(const struct stat& Status) {
  if (S_ISREG(Status.st_mode)) return Tr("a regular file");
  if (S_ISDIR(Status.st_mode)) return Tr("a folder");
  if (S_ISCHR(Status.st_mode)) return Tr("a device");
  return Tr("neither a link nor a device");
}

// What stands at Path, when it is not ours to replace. Called with the
// port's lock held: a link into /dev/pts beside a lock file that was there
// before we took it was left by a publisher that is gone; any other link is
// its user's.
std::optional<std::string> Obstacle(const std::string& Path, const std::string& Device, bool LockInherited) {
  struct stat Status {};
  if (::lstat(Path.c_str(), &Status) != 0) return SystemError(Tr("cannot look at {1}", {Path}));
  if (!S_ISLNK(Status.st_mode)) return Tr("{1} is {2}, not a link", {Path, KindOf(Status)});
  const std::optional<std::string> Target = LinkTarget(Path);
  if (!Target) return SystemError(Tr("cannot read the link {1}", {Path}));
  if (*Target == Device || (LockInherited && LinksToPseudoTerminal(Path))) return std::nullopt;
  if (::stat(Path.c_str(), &Status) != 0) return Tr("{1} points to {2}, which someone mapped there", {Path, *Target});
  return Tr("{1} points to {2}, {3} someone mapped there", {Path, *Target, KindOf(Status)});
}

// Where the replacing link is made: one name for the port, so that one
// left by a publisher killed in between is the next one's to clear.
std::string AsidePath(const std::string& Path) { return Path + ".new"; }

void Report(const TPortLink::TStepWatch& Watch, TPublishStep Step) {
  if (Watch) Watch(Step);
}

}  // namespace

TPortLink::TPortLink(std::string LinkPath, std::string Device, TStepWatch Watch)
    : FPath(std::move(LinkPath)), FDevice(std::move(Device)) {
  const std::string Directory = std::filesystem::path(FPath).parent_path().string();
  if (std::string Error = MakePortMapFolder(Directory); !Error.empty()) throw TPortLinkError(Error);
  if (std::string Unsafe = UnsafeMapEntryReason(FPath); !Unsafe.empty()) throw TPortLinkError(Unsafe);
  FLock = TComPortLock::Take(FPath);
  if (!FLock.IsHeld()) throw TPortLinkError(Tr("{1}; choose another --com", {FLock.Failure()}));
  Report(Watch, TPublishStep::LockTaken);
  ::unlink(AsidePath(FPath).c_str());
  if (::symlink(FDevice.c_str(), FPath.c_str()) != 0) {
    if (errno != EEXIST) throw TPortLinkError(SystemError(Tr("cannot make {1}", {FPath})));
    if (std::optional<std::string> Reason = Obstacle(FPath, FDevice, FLock.Inherited()))
      throw TPortLinkError(Tr("{1}; remove it or choose another --com", {*Reason}));
    ReplaceLink(Watch);
  }
  Report(Watch, TPublishStep::LinkPlaced);
  if (!FLock.Record(FDevice)) {
    RemoveOwnLink();
    throw TPortLinkError(FLock.Failure());
  }
  Report(Watch, TPublishStep::Recorded);
}

void TPortLink::ReplaceLink(const TStepWatch& Watch) {
  const std::string Aside = AsidePath(FPath);
  if (::symlink(FDevice.c_str(), Aside.c_str()) != 0) throw TPortLinkError(SystemError(Tr("cannot make {1}", {Aside})));
  Report(Watch, TPublishStep::AsideMade);
  if (::rename(Aside.c_str(), FPath.c_str()) != 0) {
    const std::string Message = SystemError(Tr("cannot replace {1}", {FPath}));
    ::unlink(Aside.c_str());
    throw TPortLinkError(Message);
  }
}

void TPortLink::RemoveOwnLink() {
  if (LinkTarget(FPath) == FDevice) ::unlink(FPath.c_str());
}

TPortLink::~TPortLink() { RemoveOwnLink(); }
