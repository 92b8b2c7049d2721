#include "ProcessTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string_view>

namespace {

// Pseudo-terminal slaves are major 136, numbered by their minor; every
// master is opened through /dev/ptmx (5, 2).
constexpr unsigned kPtsMajor = 136;
const dev_t kMultiplexer = makedev(5, 2);

struct TCloseFolder {
  void operator()(DIR* Folder) const { ::closedir(Folder); }
};
using TFolder = std::unique_ptr<DIR, TCloseFolder>;

std::optional<pid_t> PidOf(std::string_view Name) {
  pid_t Pid = 0;
  const auto [End, Error] = std::from_chars(Name.data(), Name.data() + Name.size(), Pid);
  if (Error != std::errc() || End != Name.data() + Name.size() || Pid <= 0) return std::nullopt;
  return Pid;
}

// Calls Visit for every process in /proc until it returns true; that process.
// A scan runs at every open of a port, over every process of the machine:
// the directory is read by its descriptor, with no path built per entry.
std::optional<pid_t> FindProcess(const std::function<bool(pid_t)>& Visit) {
  const TFolder Processes(::opendir("/proc"));
  if (!Processes) return std::nullopt;
  while (const dirent* Entry = ::readdir(Processes.get())) {
    const std::optional<pid_t> Pid = PidOf(Entry->d_name);
    if (Pid && Visit(*Pid)) return Pid;
  }
  return std::nullopt;
}

std::string ProcPath(pid_t Pid, const std::string& Rest) { return "/proc/" + std::to_string(Pid) + "/" + Rest; }

// A small file of /proc in one read: a scan reads one per process, and a
// stream per file would cost more than the kernel's answer.
std::string ReadProcFile(const std::string& Path) {
  const int Descriptor = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Descriptor < 0) return {};
  char Buffer[1024];
  const ssize_t Length = ::read(Descriptor, Buffer, sizeof Buffer);
  ::close(Descriptor);
  return Length > 0 ? std::string(Buffer, static_cast<std::size_t>(Length)) : std::string();
}

// Whether an argument names Path: as itself, or within it ("-D/dev/ttyS1",
// "OPEN:/dev/ttyS1,raw"), not as part of a longer name (/dev/ttyS10).
bool NamesPath(std::string_view Argument, std::string_view Path) {
  const auto IsNamePart = [](char Character) {
    return std::isalnum(static_cast<unsigned char>(Character)) || Character == '/' || Character == '.' ||
           Character == '_' || Character == '-';
  };
  for (std::size_t At = Argument.find(Path); At != std::string_view::npos; At = Argument.find(Path, At + 1)) {
    const std::size_t End = At + Path.size();
    if ((At == 0 || !IsNamePart(Argument[At - 1])) && (End == Argument.size() || !IsNamePart(Argument[End])))
      return true;
  }
  return false;
}

// The arguments of Pid's command line.
std::vector<std::string> CommandLineOf(pid_t Pid) {
  std::ifstream File(ProcPath(Pid, "cmdline"), std::ios::binary);
  std::vector<std::string> Arguments;
  std::string Argument;
  while (std::getline(File, Argument, '\0')) Arguments.push_back(Argument);
  return Arguments;
}

// Pid belongs to another user and /proc does not show this one its descriptors.
bool DescriptorsHidden(pid_t Pid) {
  struct stat Status {};
  if (::stat(ProcPath(Pid, "").c_str(), &Status) != 0 || Status.st_uid == ::geteuid()) return false;
  const int Descriptors = ::open(ProcPath(Pid, "fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Descriptors >= 0) {
    ::close(Descriptors);
    return false;
  }
  return errno == EACCES || errno == EPERM;
}

// The pseudo-terminal index of a master descriptor, from its fdinfo.
std::optional<unsigned> MasterIndex(pid_t Pid, const std::string& Descriptor) {
  std::istringstream Info(ReadProcFile(ProcPath(Pid, "fdinfo/" + Descriptor)));
  std::string Line;
  constexpr std::string_view kKey = "tty-index:";
  while (std::getline(Info, Line)) {
    if (!Line.starts_with(kKey)) continue;
    const std::size_t Digits = Line.find_first_not_of(" \t", kKey.size());
    unsigned Index = 0;
    if (Digits == std::string::npos ||
        std::from_chars(Line.data() + Digits, Line.data() + Line.size(), Index).ec != std::errc())
      return std::nullopt;
    return Index;
  }
  return std::nullopt;
}

// The number in field Index (0: the state) of what /proc/PID/stat holds
// after the name. Read once per process at every open: no stream, no scanf.
std::optional<long long> FieldAfterName(std::string_view Fields, int Index) {
  std::size_t At = 0;
  for (int Field = 0;; ++Field) {
    At = Fields.find_first_not_of(' ', At);
    if (At == std::string_view::npos) return std::nullopt;
    const std::size_t End = std::min(Fields.find(' ', At), Fields.size());
    if (Field == Index) {
      long long Value = 0;
      const auto [Stop, Error] = std::from_chars(Fields.data() + At, Fields.data() + End, Value);
      if (Error != std::errc() || Stop != Fields.data() + End) return std::nullopt;
      return Value;
    }
    At = End;
  }
}

bool IsPseudoTerminal(dev_t Device) { return major(Device) == kPtsMajor; }

struct TOpenDevices {
  bool Device = false;  // has the device itself open
  bool Master = false;  // has its pseudo-terminal master open
};

TOpenDevices OpenDevicesOf(pid_t Pid, dev_t Device) {
  TOpenDevices Found;
  // Each descriptor is looked at relative to the open fd folder: the
  // kernel then walks one name per descriptor, not the whole path.
  const int Folder = ::open(ProcPath(Pid, "fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Folder < 0) return Found;
  const TFolder Descriptors(::fdopendir(Folder));
  if (!Descriptors) {
    ::close(Folder);
    return Found;
  }
  while (const dirent* Entry = ::readdir(Descriptors.get())) {
    if (Entry->d_name[0] == '.') continue;
    struct stat Status {};
    if (::fstatat(Folder, Entry->d_name, &Status, 0) != 0 || !S_ISCHR(Status.st_mode)) continue;
    if (Status.st_rdev == Device) Found.Device = true;
    if (IsPseudoTerminal(Device) && Status.st_rdev == kMultiplexer && MasterIndex(Pid, Entry->d_name) == minor(Device))
      Found.Master = true;
  }
  return Found;
}

}  // namespace

std::string ProcessLabel(pid_t Pid) {
  std::string Name = ReadProcFile(ProcPath(Pid, "comm"));
  if (!Name.empty() && Name.back() == '\n') Name.pop_back();
  if (Name.empty()) Name = "a process";
  return Name + " (pid " + std::to_string(Pid) + ")";
}

std::optional<pid_t> FlockHolder(dev_t FileSystem, ino_t Inode) {
  // Lines read: "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10953269 0 EOF";
  // a waiting request has "->" after the number and holds nothing.
  std::ifstream Locks("/proc/locks");
  std::string Line;
  while (std::getline(Locks, Line)) {
    std::istringstream Fields(Line);
    std::string Number, Kind, Advisory, Mode, Pid, File;
    Fields >> Number >> Kind >> Advisory >> Mode >> Pid >> File;
    if (Kind != "FLOCK" || Mode != "WRITE") continue;
    unsigned Major = 0, Minor = 0;
    unsigned long long Node = 0;
    if (std::sscanf(File.c_str(), "%x:%x:%llu", &Major, &Minor, &Node) != 3) continue;
    if (makedev(Major, Minor) == FileSystem && Node == Inode) return PidOf(Pid);
  }
  return std::nullopt;
}

std::optional<pid_t> ProcessWithDeviceOpen(dev_t Device) {
  const pid_t Self = ::getpid();
  return FindProcess([&](pid_t Pid) {
    if (Pid == Self) return false;
    const TOpenDevices Found = OpenDevicesOf(Pid, Device);
    return Found.Device && !Found.Master;
  });
}

std::optional<pid_t> HiddenProcessNaming(const std::vector<std::string>& Paths) {
  return FindProcess([&](pid_t Pid) {
    if (!DescriptorsHidden(Pid)) return false;
    for (const std::string& Argument : CommandLineOf(Pid))
      for (const std::string& Path : Paths)
        if (NamesPath(Argument, Path)) return true;
    return false;
  });
}

std::optional<pid_t> ProcessControlledBy(dev_t Device) {
  return FindProcess([&](pid_t Pid) {
    // "pid (name) state ppid pgrp session tty_nr ...": the name may hold
    // blanks and parentheses, so the fields are counted after the last ')'.
    const std::string Stat = ReadProcFile(ProcPath(Pid, "stat"));
    const std::size_t NameEnd = Stat.rfind(')');
    if (NameEnd == std::string::npos) return false;
    const std::string_view Fields = std::string_view(Stat).substr(NameEnd + 1);
    const std::optional<long long> Terminal = FieldAfterName(Fields, 4);
    if (!Terminal || *Terminal == 0) return false;
    // tty_nr packs the device number as the kernel's old encoding does.
    const unsigned Major = static_cast<unsigned>((*Terminal >> 8) & 0xfff);
    const unsigned Minor = static_cast<unsigned>((*Terminal & 0xff) | ((*Terminal >> 12) & 0xfff00));
    if (makedev(Major, Minor) != Device) return false;
    // A terminal's keeper (a virtual device's, so that no program that opens
    // it takes it as its own) holds none of it, and its parent is the far
    // end; a login's session always has its terminal open.
    const TOpenDevices Own = OpenDevicesOf(Pid, Device);
    const pid_t Parent = static_cast<pid_t>(FieldAfterName(Fields, 1).value_or(0));
    return Own.Device || Own.Master || !OpenDevicesOf(Parent, Device).Master;
  });
}
