#include "ComPortMap.h"

#include <sys/stat.h>

#include <cstdlib>

namespace {

bool IsSet(const char* Value) { return Value != nullptr && *Value != '\0'; }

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
  if (!Directory.empty()) {
    std::string Entry = ComPortMapEntry(Directory, PortNumber);
    struct stat Status {};
    // lstat, not stat: a link whose device is gone still names this port,
    // and opening it must fail rather than fall back to another device.
    if (::lstat(Entry.c_str(), &Status) == 0) return {std::move(Entry), true, {}};
  }
  return {ComPortFallbackDevice(PortNumber), false, {}};
}

TComPortRoute ResolveComPort(unsigned PortNumber) { return ResolveComPort(PortNumber, ComPortMapDirectory()); }
