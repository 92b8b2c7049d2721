#include "ComPortMap.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ComPortLock.h"
#include "FileFacts.h"
#include "PortMapFolder.h"

namespace {

bool IsSet(const char* Value) { return Value != nullptr && *Value != '\0'; }

bool IsPseudoTerminalPath(const std::filesystem::path& Path) {
  return Path.lexically_normal().string().starts_with("/dev/pts/");
}

// Why the link Entry must not be followed: it leads into /dev/pts, where a
// number is reused for the next pseudo-terminal, and no live virtual
// dispenser holds the lock that says it published that terminal.
std::string StaleLinkReason(const std::string& Entry) {
  const std::optional<std::string> Target = LinkTarget(Entry);
  if (!Target) return {};
  const std::filesystem::path Where = std::filesystem::path(Entry).parent_path() / *Target;
  const std::string Canonical = CanonicalPath(Where);
  if (!IsPseudoTerminalPath(Where) && (Canonical.empty() || !IsPseudoTerminalPath(Canonical))) return {};
  if (IsPublishedByLiveHolder(Entry, *Target)) return {};
  return Entry + " is a stale link of a virtual dispenser that is no longer running: it points to " + *Target +
         ", which may now be another program's terminal; start the virtual dispenser again, or remove the link";
}

}  // namespace

std::string ComPortMapDirectory(const char* XdgConfigHome, const char* Home) {
  if (IsSet(XdgConfigHome)) return std::string(XdgConfigHome) + "/tovrin-kesmar/ports";
  if (IsSet(Home)) return std::string(Home) + "/.config/tovrin-kesmar/ports";
  return {};
}

std::string ComPortMapDirectory() {
  return ComPortMapDirectory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string ComPortMapEntry(const std::string& Directory, unsigned PortNumber) {
  return Directory + "/com" + std::to_string(PortNumber);
}

std::string ComPortFallbackDevice(unsigned PortNumber) {
  return "/dev/ttyS" + std::to_string(PortNumber - 1);
}

TComPortRoute ResolveComPort(unsigned PortNumber, const std::string& Directory) {
  TComPortRoute Fallback{ComPortFallbackDevice(PortNumber), false, {}};
  if (Directory.empty()) return Fallback;
  const std::string Entry = ComPortMapEntry(Directory, PortNumber);
  struct stat Status {};
  // lstat, not stat: a link whose device is gone still names this port,
  // and opening it must fail rather than fall back to another device.
  if (::lstat(Entry.c_str(), &Status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Fallback;
    // An entry that may be there must not be passed over for the fallback.
    return {Entry, true, "the port map is refused: cannot look at " + Entry + ": " + std::strerror(errno)};
  }
  TComPortRoute Route{Entry, true, UnsafeMapEntryReason(Entry)};
  if (Route.Refusal.empty() && S_ISLNK(Status.st_mode)) Route.Refusal = StaleLinkReason(Entry);
  return Route;
}

TComPortRoute ResolveComPort(unsigned PortNumber) { return ResolveComPort(PortNumber, ComPortMapDirectory()); }
