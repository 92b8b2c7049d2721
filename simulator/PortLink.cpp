#include "PortLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

constexpr std::string_view kPseudoTerminals = "/dev/pts/";

std::optional<std::string> LinkTarget(const std::string& Path) {
  char Target[4096];
  const ssize_t Length = ::readlink(Path.c_str(), Target, sizeof Target - 1);
  if (Length < 0) return std::nullopt;
  return std::string(Target, static_cast<size_t>(Length));
}

bool Exists(const std::string& Path) {
  struct stat Status {};
  return ::stat(Path.c_str(), &Status) == 0;
}

std::string SystemError(const std::string& What) { return What + ": " + std::strerror(errno); }

// What stands at Path, when it is not ours to replace.
std::optional<std::string> Obstacle(const std::string& Path, const std::string& Device) {
  const std::optional<std::string> Target = LinkTarget(Path);
  if (!Target) return Path + " exists and is not a link";
  if (*Target == Device) return std::nullopt;
  if (Exists(*Target)) return Path + " already points to " + *Target + ", a device in use";
  if (!Target->starts_with(kPseudoTerminals)) return Path + " points to " + *Target + ", which someone mapped there";
  return std::nullopt;  // a pseudo-terminal that is gone: a stale link of a simulator
}

}  // namespace

TPortLink::TPortLink(std::string LinkPath, std::string Device) : FPath(std::move(LinkPath)), FDevice(std::move(Device)) {
  std::error_code Error;
  std::filesystem::create_directories(std::filesystem::path(FPath).parent_path(), Error);
  if (Error) throw TPortLinkError("cannot make the port map directory for " + FPath + ": " + Error.message());
  if (::symlink(FDevice.c_str(), FPath.c_str()) == 0) return;
  if (errno != EEXIST) throw TPortLinkError(SystemError("cannot make " + FPath));
  if (std::optional<std::string> Reason = Obstacle(FPath, FDevice))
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
