#pragma once
// What /proc tells about the processes that use a terminal device: who holds
// it, whose far end it is, whose login session it belongs to. Every answer
// is "unknown" (nullopt) where /proc does not tell, e.g. for processes of
// other users under a hidden /proc.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// A process as the messages name it: "kesmar-console (pid 4242)".
std::string ProcessLabel(pid_t Pid);

// The process that holds an exclusive advisory lock (flock) on the file with
// this inode, from /proc/locks.
std::optional<pid_t> FlockHolder(dev_t FileSystem, ino_t Inode);

// A process other than this one that has the character device Device open,
// leaving out the far end of a pseudo-terminal (the holder of its master):
// that is the device itself, not a program using the port.
std::optional<pid_t> ProcessWithDeviceOpen(dev_t Device);

// A process of another user whose open descriptors /proc hides from this
// one, and whose command line names one of Paths (a device and the links
// to it): it may have that device open, which nothing else here can tell.
std::optional<pid_t> HiddenProcessNaming(const std::vector<std::string>& Paths);

// A process whose controlling terminal is the character device Device,
// leaving out a pseudo-terminal's keeper: a child of its far end that holds
// it as the controlling terminal of a session of its own and has it open
// nowhere, so that no program that opens the port takes it as its terminal.
std::optional<pid_t> ProcessControlledBy(dev_t Device);
