// The port diagnosis on Linux: the COM port map's route, then the open the
// serial layer does, with its errno put in words.
#include "PortDiagnosis.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "ComPortMap.h"
#include "ComPortName.h"
#include "ControlsEscaped.h"
#include "DeviceLockFile.h"
#include "FileFacts.h"
#include "ProcessTable.h"
#include "SerialDevice.h"
#include "Translate.h"

namespace {

bool InGroup(gid_t Group) {
  if (::getegid() == Group) return true;
  gid_t Groups[256];
  const int Count = ::getgroups(256, Groups);
  for (int Index = 0; Index < Count; ++Index)
    if (Groups[Index] == Group) return true;
  return false;
}

// "the entry com5 (a link to /dev/ttyUSB0)" or "/dev/ttyS4".
std::string Tried(const TPortDiagnosis& Diagnosis) {
  if (!Diagnosis.FromMap) return Diagnosis.Path;
  if (const std::optional<std::string> Target = LinkTarget(Diagnosis.Path))
    return Tr("the map entry {1} (a link to {2})", {Diagnosis.Path, *Target});
  return Tr("the map entry {1}", {Diagnosis.Path});
}

void SetNoSuchDevice(TPortDiagnosis& Diagnosis, int Error) {
  Diagnosis.Problem = TPortProblem::NoSuchDevice;
  Diagnosis.Error = Error;
  const std::string Port = ComPortLabel(Diagnosis.PortNumber);
  if (Diagnosis.FromMap) {
    // Named as `ls -l` shows it: the last link on the way, and where it leads.
    const std::vector<std::string> Paths = PathsOnTheWay(Diagnosis.Path);
    const std::optional<std::string> Target = Paths.size() > 1 ? LinkTarget(Paths[Paths.size() - 2]) : std::nullopt;
    const std::string Missing =
        Target ? Tr("the link {1} leads to {2}, which does not exist", {Paths[Paths.size() - 2], *Target})
               : Tr("{1} does not exist", {Tried(Diagnosis)});
    Diagnosis.Reason =
        Tr("{1} leads to no device: {2}; plug the device in, or point the link at the right device", {Port, Missing});
    return;
  }
  const std::string Directory = ComPortMapDirectory();
  // The command is the same in every language.
  const std::string Remedy =
      Directory.empty() ? Tr("; set HOME so that the port map can be used")
                        : Tr("; map it to a device with: {1}", {"mkdir -p " + Directory + " && ln -s /dev/ttyUSB0 " +
                                                                ComPortMapEntry(Directory, Diagnosis.PortNumber)});
  if (Error == ENOENT)
    Diagnosis.Reason = Tr("{1} is not in the port map and {2} does not exist{3}", {Port, Diagnosis.Path, Remedy});
  else
    Diagnosis.Reason =
        Tr("{1} is not in the port map and no serial port answers behind {2}{3}", {Port, Diagnosis.Path, Remedy});
}

void SetNotASerialDevice(TPortDiagnosis& Diagnosis, const std::string& What) {
  Diagnosis.Problem = TPortProblem::NotASerialDevice;
  Diagnosis.Reason = Tr("{1} leads through {2} to {3}, not a serial device",
                        {ComPortLabel(Diagnosis.PortNumber), Tried(Diagnosis), What});
}

void SetPermissionDenied(TPortDiagnosis& Diagnosis) {
  Diagnosis.Problem = TPortProblem::PermissionDenied;
  const std::string Device = Diagnosis.Device.empty() ? Diagnosis.Path : Diagnosis.Device;
  struct stat Status {};
  if (::stat(Device.c_str(), &Status) != 0) {
    Diagnosis.Reason = Tr("this user may not open {1}", {Device});
    return;
  }
  const bool GroupMayUse = (Status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  if (GroupMayUse && !InGroup(Status.st_gid))
    Diagnosis.Reason =
        Tr("this user may not open {1}; join its group {2} with: sudo usermod -aG {2} \"$USER\", then "
           "log in again",
           {Device, GroupName(Status.st_gid)});
  else
    Diagnosis.Reason =
        Tr("this user may not open {1} (owner {2}, group {3}, mode {4}); ask its owner or an "
           "administrator for access",
           {Device, UserName(Status.st_uid), GroupName(Status.st_gid), OctalMode(Status.st_mode)});
}

void SetBusy(TPortDiagnosis& Diagnosis) {
  Diagnosis.Problem = TPortProblem::Busy;
  std::string LockFile;  // the lock file by which the holder keeps it, if it does
  struct stat Status {};
  if (::stat(Diagnosis.Device.c_str(), &Status) == 0) {
    // The lock names its holder exactly, and so does a lock file in
    // /run/lock; without either, any other process that has the device open
    // is the likely holder of its exclusive mode.
    std::optional<pid_t> Holder = FlockHolder(Status.st_dev, Status.st_ino);
    if (!Holder) {
      if (const std::optional<TLockFileHolder> Keeper = DeviceLockFileHolder(Diagnosis.Path)) {
        Holder = Keeper->Pid;
        LockFile = Keeper->File;
      }
    }
    if (!Holder) Holder = ProcessWithDeviceOpen(Status.st_rdev);
    if (Holder) Diagnosis.Holder = ProcessLabel(*Holder);
  }
  if (!Diagnosis.Holder.empty() && !LockFile.empty())
    Diagnosis.Reason = Tr("{1} is in use by {2}, by its lock file {3}; close the port there first",
                          {Diagnosis.Device, Diagnosis.Holder, LockFile});
  else if (!Diagnosis.Holder.empty())
    Diagnosis.Reason = Tr("{1} is in use by {2}; close the port there first", {Diagnosis.Device, Diagnosis.Holder});
  else if (Diagnosis.Error == EBUSY)
    // Exclusive use without a lock: a program of another user, whose
    // descriptors /proc does not show, or one that ended without closing
    // the port while the far end of its pseudo-terminal stays open.
    Diagnosis.Reason =
        Tr("{1} is taken for exclusive use, but by no program this user can see; a program of another "
           "user holds it, or one that ended without closing it",
           {Diagnosis.Device});
  else
    Diagnosis.Reason = Tr("{1} is in use by another program; close the port there first", {Diagnosis.Device});
}

// A port that opens may still be used by a program of another user, whose
// descriptors /proc hides: one whose command line names the port is told
// of, and the port is left to the user.
void NoteHiddenUser(TPortDiagnosis& Diagnosis) {
  std::vector<std::string> Paths = PathsOnTheWay(Diagnosis.Path);
  Paths.push_back(Diagnosis.Device);
  const std::optional<pid_t> Hidden = HiddenProcessNaming(Paths);
  if (!Hidden) return;
  Diagnosis.MayBeHeldBy = ProcessLabel(*Hidden);
  Diagnosis.Reason =
      Tr("{1} may be in use by {2}, a program of another user that names it; this user cannot see "
         "whether it has the port open",
         {Diagnosis.Device, Diagnosis.MayBeHeldBy});
}

// Where Route, port PortNumber's, leads, without opening it.
TPortDiagnosis Describe(unsigned PortNumber, const TComPortRoute& Route) {
  TPortDiagnosis Diagnosis;
  Diagnosis.PortNumber = PortNumber;
  Diagnosis.Path = Route.Path;
  Diagnosis.FromMap = Route.FromMap;
  if (!Route.Refusal.empty()) {
    Diagnosis.Problem = TPortProblem::Refused;
    Diagnosis.Reason = Route.Refusal;
    return Diagnosis;
  }
  Diagnosis.Device = CanonicalPath(Route.Path);
  struct stat Status {};
  if (Diagnosis.Device.empty() || ::stat(Diagnosis.Device.c_str(), &Status) != 0) {
    const int Error = errno;
    Diagnosis.Device.clear();
    if (Error == ENOENT || Error == ENOTDIR || Error == ELOOP)
      SetNoSuchDevice(Diagnosis, Error);
    else if (Error == EACCES || Error == EPERM)
      SetPermissionDenied(Diagnosis);
    else
      Diagnosis.Problem = TPortProblem::Other;
    Diagnosis.Error = Error;
    if (Diagnosis.Problem == TPortProblem::Other)
      Diagnosis.Reason = Tr("cannot look at {1}: {2}", {Route.Path, std::strerror(Error)});
    return Diagnosis;
  }
  if (S_ISREG(Status.st_mode))
    SetNotASerialDevice(Diagnosis, Tr("{1}, a regular file", {Diagnosis.Device}));
  else if (S_ISDIR(Status.st_mode))
    SetNotASerialDevice(Diagnosis, Tr("{1}, a folder", {Diagnosis.Device}));
  else if (!S_ISCHR(Status.st_mode))
    SetNotASerialDevice(Diagnosis, Tr("{1}, which is no character device", {Diagnosis.Device}));
  return Diagnosis;
}

// Puts the failed open's error in words. A failure with neither an error nor
// a refusal tells nothing, and leaves the diagnosis as it is.
void Explain(TPortDiagnosis& Diagnosis, const TOpenError& Failure) {
  const int Error = Failure.Error;
  Diagnosis.Error = Error;
  if (Error == 0) {
    if (Failure.Refusal.empty()) return;
    Diagnosis.Problem = TPortProblem::Refused;
    Diagnosis.Reason = Failure.Refusal;
  } else if (Error == ENOENT || Error == ENXIO || Error == ENODEV || Error == EIO) {
    SetNoSuchDevice(Diagnosis, Error);
  } else if (Error == EACCES || Error == EPERM) {
    SetPermissionDenied(Diagnosis);
  } else if (Error == EBUSY || Error == EWOULDBLOCK) {
    SetBusy(Diagnosis);
  } else if (Error == ENOTTY || Error == EISDIR || Error == EINVAL) {
    SetNotASerialDevice(Diagnosis, Tr("{1}, which is not a terminal", {Diagnosis.Device}));
  } else {
    Diagnosis.Problem = TPortProblem::Other;
    Diagnosis.Reason = Tr("{1} cannot be opened: {2}", {Diagnosis.Device, std::strerror(Error)});
  }
}

// The reason carries outside text (a link's target, a device's or a
// program's name): it is written to terminals, and goes there as one line.
TPortDiagnosis Told(TPortDiagnosis Diagnosis) {
  Diagnosis.Reason = ControlsEscaped(Diagnosis.Reason);
  return Diagnosis;
}

}  // namespace

TPortDiagnosis DescribePort(unsigned PortNumber) { return Told(Describe(PortNumber, ResolveComPort(PortNumber))); }

TPortDiagnosis DiagnosePort(unsigned PortNumber) {
  const TComPortRoute Route = ResolveComPort(PortNumber);
  TPortDiagnosis Diagnosis = Describe(PortNumber, Route);
  if (Diagnosis.Problem != TPortProblem::None) return Told(Diagnosis);
  const TSerialDevice Device = TSerialDevice::OpenAsJudged(Diagnosis.Path, Route.Leads);
  if (!Device.IsOpen())
    Explain(Diagnosis, {Device.OpenError(), Device.Refusal()});
  else
    NoteHiddenUser(Diagnosis);
  return Told(Diagnosis);
}

TPortDiagnosis ExplainOpenFailure(unsigned PortNumber, const TOpenError& Failure) {
  TPortDiagnosis Diagnosis = Describe(PortNumber, ResolveComPort(PortNumber));
  if (Diagnosis.Problem == TPortProblem::None) Explain(Diagnosis, Failure);
  return Told(Diagnosis);
}
