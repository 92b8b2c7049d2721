#include "ComPortMap.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ComPortLock.h"
#include "FileFacts.h"
#include "PortMapFolder.h"
#include "ProcessTable.h"
#include "Translate.h"

namespace {

bool IsSet(const char* Value) { return Value != nullptr && *Value != '\0'; }

// What a lock file names, for a message: "pid 4242 and /dev/pts/3".
std::string Named(const TComPortLockState& Lock) {
  if (!Lock.Record) return Tr("no pid and device");
  return Tr("pid {1} and {2}", {std::to_string(Lock.Record->Pid), Lock.Record->Device});
}

// Why the link Entry must not be followed: it leads into /dev/pts, where a
// number is reused for the next pseudo-terminal, and a lock file beside it
// says that a virtual dispenser published it, but not one that still runs
// for this link. A publisher killed at any step may leave its link beside a
// file that names the link before it, or nothing: a lock file that no one
// holds makes the link stale, whatever it names. A link with no lock file
// is the user's own (a socat pair, an emulator of theirs).
std::string StaleLinkReason(const std::string& Entry) {
  if (!LinksToPseudoTerminal(Entry)) return {};
  const std::optional<std::string> Target = LinkTarget(Entry);
  const TComPortLockState Lock = LookAtComPortLock(Entry);
  if (!Target || !Lock.Exists) return {};
  const std::string LockPath = ComPortLockPath(Entry);
  if (Lock.Error != 0)
    return Tr("the port map is refused: {1}",
              {Tr("cannot read {1}, the lock file beside {2}: {3}", {LockPath, Entry, std::strerror(Lock.Error)})});
  if (Lock.Holder) {
    if (Lock.Record && Lock.Record->Device == *Target && Lock.Record->Pid == *Lock.Holder) return {};
    // A virtual dispenser that has taken the lock and not yet put its link
    // and its own pid in place.
    return Tr(
        "{1} points to {2}, but its lock file {3} is held by {4} and names {5}: the port is being published "
        "anew; try again in a moment",
        {Entry, *Target, LockPath, ProcessLabel(*Lock.Holder), Named(Lock)});
  }
  return Tr(
      "{1} is a stale link of a virtual dispenser that is no longer running: its lock file {2} names {3}, but "
      "no process holds it, and {4} may now be another program's terminal; start the virtual dispenser again, "
      "or remove the link and its lock file",
      {Entry, LockPath, Named(Lock), *Target});
}

}  // namespace

std::string ComPortMapDirectory(const char* XdgConfigHome, const char* Home) {
  if (IsSet(XdgConfigHome)) return std::string(XdgConfigHome) + "/tovrin-kesmar/ports";
  if (IsSet(Home)) return std::string(Home) + "/.config/tovrin-kesmar/ports";
  return {};
}

std::string ComPortMapDirectory() { return ComPortMapDirectory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

std::string ComPortMapEntry(const std::string& Directory, unsigned PortNumber) {
  return Directory + "/com" + std::to_string(PortNumber);
}

std::string ComPortFallbackDevice(unsigned PortNumber) { return "/dev/ttyS" + std::to_string(PortNumber - 1); }

TComPortRoute ResolveComPort(unsigned PortNumber, const std::string& Directory) {
  TComPortRoute Fallback{ComPortFallbackDevice(PortNumber), false, {}, {}};
  if (struct stat Device{}; ::stat(Fallback.Path.c_str(), &Device) == 0) Fallback.Leads = IdentityOf(Device);
  if (Directory.empty()) return Fallback;
  const std::string Entry = ComPortMapEntry(Directory, PortNumber);
  struct stat Status {};
  // lstat, not stat: a link whose device is gone still names this port,
  // and opening it must fail rather than fall back to another device.
  if (::lstat(Entry.c_str(), &Status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Fallback;
    // An entry that may be there must not be passed over for the fallback.
    return {Entry,
            true,
            Tr("the port map is refused: {1}", {Tr("cannot look at {1}: {2}", {Entry, std::strerror(errno)})}),
            {}};
  }
  const TMapEntryJudgement Judgement = JudgeMapEntry(Entry);
  TComPortRoute Route{Entry, true, Judgement.Refusal, {}};
  if (Judgement.Leads) Route.Leads = IdentityOf(*Judgement.Leads);
  if (Route.Refusal.empty() && S_ISLNK(Status.st_mode)) Route.Refusal = StaleLinkReason(Entry);
  return Route;
}

TComPortRoute ResolveComPort(unsigned PortNumber) { return ResolveComPort(PortNumber, ComPortMapDirectory()); }
