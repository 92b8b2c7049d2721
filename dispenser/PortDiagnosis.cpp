// The port diagnosis on Linux: the COM port map's route, then the open the
// serial layer does, with its errno put in words.
#include "PortDiagnosis.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "ComPortMap.h"
#include "DeviceLockFile.h"
#include "FileFacts.h"
#include "ProcessTable.h"
#include "SerialDevice.h"

namespace {

std::string PortName(unsigned PortNumber) { return "COM" + std::to_string(PortNumber); }

// Asks about the groups this process runs with, so a group the user was added to after logging in
// does not count yet.
bool InGroup(gid_t Group) {
  // Looked at separately because getgroups need not list the effective group.
  if (::getegid() == Group) return true;
  gid_t Groups[256];
  // On failure, as with more than 256 groups, Count is -1, the loop does not run and the answer is
  // false.
  const int Count = ::getgroups(256, Groups);
  for (int Index = 0; Index < Count; ++Index)
    if (Groups[Index] == Group) return true;
  return false;
}

// "the entry com5 (a link to /dev/ttyUSB0)" or "/dev/ttyS4".
std::string Tried(const TPortDiagnosis& Diagnosis) {
  if (!Diagnosis.FromMap) return Diagnosis.Path;
  // The target is shown as the link has it written, so a dangling link still shows where it was
  // meant to lead.
  if (const std::optional<std::string> Target = LinkTarget(Diagnosis.Path))
    return "the map entry " + Diagnosis.Path + " (a link to " + *Target + ")";
  return "the map entry " + Diagnosis.Path;
}

// Words the failure by the route taken: a map entry needs its device plugged in or its link
// corrected, while a port outside the map gets the command that would map it.
void SetNoSuchDevice(TPortDiagnosis& Diagnosis, int Error) {
  Diagnosis.Problem = TPortProblem::NoSuchDevice;
  Diagnosis.Error = Error;
  const std::string Port = PortName(Diagnosis.PortNumber);
  if (Diagnosis.FromMap) {
    Diagnosis.Reason = Port + " leads to no device: " + Tried(Diagnosis) +
                       " does not exist; plug the device in, or point the link at the right device";
    return;
  }
  const std::string Directory = ComPortMapDirectory();
  // Without a map directory there is no path to build the mkdir and ln commands from, so the
  // advice is to set HOME first.
  const std::string Remedy = Directory.empty()
                                 ? "; set HOME so that the port map can be used"
                                 : "; map it to a device with: mkdir -p " + Directory + " && ln -s /dev/ttyUSB0 " +
                                       ComPortMapEntry(Directory, Diagnosis.PortNumber);
  // Only ENOENT lets the text say that the path does not exist. With ENXIO or EIO, for example,
  // the node may be there with no port behind it.
  if (Error == ENOENT)
    Diagnosis.Reason = Port + " is not in the port map and " + Diagnosis.Path + " does not exist" + Remedy;
  else
    Diagnosis.Reason = Port + " is not in the port map and no serial port answers behind " + Diagnosis.Path + Remedy;
}

// What finishes the sentence after "to", so callers pass the path together with a phrase such as
// ", a folder".
void SetNotASerialDevice(TPortDiagnosis& Diagnosis, const std::string& What) {
  Diagnosis.Problem = TPortProblem::NotASerialDevice;
  Diagnosis.Reason =
      PortName(Diagnosis.PortNumber) + " leads through " + Tried(Diagnosis) + " to " + What + ", not a serial device";
}

void SetPermissionDenied(TPortDiagnosis& Diagnosis) {
  Diagnosis.Problem = TPortProblem::PermissionDenied;
  // Describe clears Device when it cannot look at it; the routed path is then the best name left.
  const std::string Device = Diagnosis.Device.empty() ? Diagnosis.Path : Diagnosis.Device;
  std::string Reason = "this user may not open " + Device;
  struct stat Status {};
  // If even the status cannot be read, the reason stays at the bare refusal, without advice.
  if (::stat(Device.c_str(), &Status) == 0) {
    // Joining the group is advised only if that would help: the group has both read and write, and
    // this process is not in it. Mode 660 seen from outside the group gets the usermod advice;
    // mode 600 gets the owner, group and mode instead.
    const bool GroupMayUse = (Status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (GroupMayUse && !InGroup(Status.st_gid)) {
      const std::string Group = GroupName(Status.st_gid);
      Reason += "; join its group " + Group + " with: sudo usermod -aG " + Group + " \"$USER\", then log in again";
    } else {
      Reason += " (owner " + UserName(Status.st_uid) + ", group " + GroupName(Status.st_gid) + ", mode " +
                OctalMode(Status.st_mode) + "); ask its owner or an administrator for access";
    }
  }
  Diagnosis.Reason = Reason;
}

// Looks for the holder from the surest evidence to the weakest and stops at the first hit. Error
// must be set before the call, because the wording without a holder depends on it.
void SetBusy(TPortDiagnosis& Diagnosis) {
  Diagnosis.Problem = TPortProblem::Busy;
  std::string KeptBy;  // how the holder keeps it, when by a lock file
  struct stat Status {};
  if (::stat(Diagnosis.Device.c_str(), &Status) == 0) {
    // The lock names its holder exactly, and so does a lock file in
    // /run/lock; without either, any other process that has the device open
    // is the likely holder of its exclusive mode.
    std::optional<pid_t> Holder = FlockHolder(Status.st_dev, Status.st_ino);
    // KeptBy is filled only when the lock file gave the holder, so the message names that file
    // only then.
    if (!Holder) {
      Holder = DeviceLockFileHolder(Diagnosis.Device);
      if (Holder) KeptBy = ", by its lock file " + DeviceLockFilePath(DeviceLockFolder(), Diagnosis.Device);
    }
    // The lock is looked up by the node's file system and inode, but open descriptors by st_rdev,
    // the number of the device itself, which is the same through any node for it.
    if (!Holder) Holder = ProcessWithDeviceOpen(Status.st_rdev);
    if (Holder) Diagnosis.Holder = ProcessLabel(*Holder);
  }
  if (!Diagnosis.Holder.empty())
    Diagnosis.Reason = Diagnosis.Device + " is in use by " + Diagnosis.Holder + KeptBy + "; close the port there first";
  else if (Diagnosis.Error == EBUSY)
    // Exclusive use without a lock: a program of another user, whose
    // descriptors /proc does not show, or one that ended without closing
    // the port while the far end of its pseudo-terminal stays open.
    Diagnosis.Reason = Diagnosis.Device +
                       " is taken for exclusive use, but by no program this user can see; a program of another "
                       "user holds it, or one that ended without closing it";
  else
    Diagnosis.Reason = Diagnosis.Device + " is in use by another program; close the port there first";
}

// Where Route, port PortNumber's, leads, without opening it.
TPortDiagnosis Describe(unsigned PortNumber, const TComPortRoute& Route) {
  TPortDiagnosis Diagnosis;
  Diagnosis.PortNumber = PortNumber;
  Diagnosis.Path = Route.Path;
  Diagnosis.FromMap = Route.FromMap;
  // A refused route ends here, before the file system is asked anything about its path.
  if (!Route.Refusal.empty()) {
    Diagnosis.Problem = TPortProblem::Refused;
    Diagnosis.Reason = Route.Refusal;
    return Diagnosis;
  }
  Diagnosis.Device = CanonicalPath(Route.Path);
  struct stat Status {};
  // When CanonicalPath gives nothing, stat is not called, and the errno read below is the one left
  // from resolving the path.
  if (Diagnosis.Device.empty() || ::stat(Diagnosis.Device.c_str(), &Status) != 0) {
    // Saved first, since the calls that follow may overwrite errno.
    const int Error = errno;
    // Cleared even when the path resolved but stat failed, so that an empty Device means the
    // device could not be looked at.
    Diagnosis.Device.clear();
    if (Error == ENOENT || Error == ENOTDIR || Error == ELOOP)
      SetNoSuchDevice(Diagnosis, Error);
    else if (Error == EACCES || Error == EPERM)
      SetPermissionDenied(Diagnosis);
    else
      Diagnosis.Problem = TPortProblem::Other;
    // SetPermissionDenied does not record the error, so it is stored here for every branch.
    Diagnosis.Error = Error;
    if (Diagnosis.Problem == TPortProblem::Other)
      Diagnosis.Reason = "cannot look at " + Route.Path + ": " + std::strerror(Error);
    return Diagnosis;
  }
  // A character device passes all three tests and leaves Problem as it was, which lets the callers
  // go on to the open or its error.
  if (S_ISREG(Status.st_mode))
    SetNotASerialDevice(Diagnosis, Diagnosis.Device + ", a regular file");
  else if (S_ISDIR(Status.st_mode))
    SetNotASerialDevice(Diagnosis, Diagnosis.Device + ", a folder");
  else if (!S_ISCHR(Status.st_mode))
    SetNotASerialDevice(Diagnosis, Diagnosis.Device + ", which is no character device");
  return Diagnosis;
}

// Puts the failed open's error in words. A failure with neither an error nor
// a refusal tells nothing, and leaves the diagnosis as it is.
void Explain(TPortDiagnosis& Diagnosis, const TOpenError& Failure) {
  const int Error = Failure.Error;
  // Stored before the branches because SetBusy reads it to tell EBUSY from EWOULDBLOCK.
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
    // EBUSY speaks of exclusive use; EWOULDBLOCK, when no holder is found, gets the plainer "in
    // use by another program".
    SetBusy(Diagnosis);
  } else if (Error == ENOTTY || Error == EISDIR || Error == EINVAL) {
    SetNotASerialDevice(Diagnosis, Diagnosis.Device + ", which is not a terminal");
  } else {
    Diagnosis.Problem = TPortProblem::Other;
    Diagnosis.Reason = Diagnosis.Device + " cannot be opened: " + std::strerror(Error);
  }
}

}  // namespace

TPortDiagnosis DescribePort(unsigned PortNumber) { return Describe(PortNumber, ResolveComPort(PortNumber)); }

// Goes further than DescribePort: when the look at the path finds no problem, it tries the open
// itself and explains its failure.
TPortDiagnosis DiagnosePort(unsigned PortNumber) {
  // Resolved once and used for both steps, so the open is judged against the same route that was
  // described.
  const TComPortRoute Route = ResolveComPort(PortNumber);
  TPortDiagnosis Diagnosis = Describe(PortNumber, Route);
  if (Diagnosis.Problem != TPortProblem::None) return Diagnosis;
  const TSerialDevice Device = TSerialDevice::OpenAsJudged(Diagnosis.Path, Route.Leads);
  if (!Device.IsOpen()) Explain(Diagnosis, {Device.OpenError(), Device.Refusal()});
  return Diagnosis;
}

// Explains an open that has already failed, without opening the port again. The path is looked at
// afresh, and a problem found there takes precedence over the recorded failure: a device unplugged
// since then is reported as missing.
TPortDiagnosis ExplainOpenFailure(unsigned PortNumber, const TOpenError& Failure) {
  TPortDiagnosis Diagnosis = DescribePort(PortNumber);
  if (Diagnosis.Problem == TPortProblem::None) Explain(Diagnosis, Failure);
  return Diagnosis;
}
