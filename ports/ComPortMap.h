#pragma once
// The COM port map: how a port name "ComN:" becomes a Linux device.
//
// Port N is the entry comN of the map directory
// ($XDG_CONFIG_HOME/tovrin-kesmar/ports, or $HOME/.config/tovrin-kesmar/ports
// when XDG_CONFIG_HOME is unset or empty) when that entry exists: a symbolic
// link to the device, or the device itself. Otherwise it is /dev/ttyS(N-1),
// so Com1: is /dev/ttyS0.
//
// The map is followed only where no one else could have redirected it (see
// PortMapFolder.h), and only to the device it led to when it was judged. A link into /dev/pts that a virtual dispenser
// published is followed only while that dispenser still runs (see ComPortLock.h); one the user made (a socat pair, an
// emulator of their own) always is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ComPortName.h"
#include "FileFacts.h"

// The map directory for the given values of XDG_CONFIG_HOME and HOME (null
// when unset); empty when both are unset or empty, and then no port is mapped.
std::string ComPortMapDirectory(const char* XdgConfigHome, const char* Home);
// The map directory of this process's environment.
std::string ComPortMapDirectory();

// The path of port PortNumber's entry in the map directory: Directory/comN.
std::string ComPortMapEntry(const std::string& Directory, unsigned PortNumber);

// The device a port uses when the map has no entry for it: /dev/ttyS(N-1).
std::string ComPortFallbackDevice(unsigned PortNumber);

// Where a port number leads.
struct TComPortRoute {
  std::string Path;      // the map entry, or the fallback device
  bool FromMap = false;  // Path is the map entry
  std::string Refusal;   // why the map will not lead anywhere; empty when Path is to be opened
  // The device Path led to when it was judged; nullopt when it led nowhere.
  // The open takes that device or none (TSerialDevice::OpenAsJudged).
  std::optional<TFileIdentity> Leads;
};

// The route of port PortNumber: its map entry in Directory when that exists
// (a link counts even when its device is gone: the open then fails),
// otherwise the fallback device. The entry is refused when another user
// could have changed it, or when it is a stale link of a virtual dispenser:
// Refusal then says exactly why.
TComPortRoute ResolveComPort(unsigned PortNumber, const std::string& Directory);
// The same, with the map directory of this process's environment.
TComPortRoute ResolveComPort(unsigned PortNumber);
