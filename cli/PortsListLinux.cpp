// kesmar-cli ports on Linux: the COM port map's entries, then the serial
// devices no entry reaches, with the line that would map one; a USB
// adapter's identity beside its device either way.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <ostream>
#include <set>

#include "ComPortMap.h"
#include "ComPortName.h"
#include "DecimalNumber.h"
#include "ExitStatus.h"
#include "PortDiagnosis.h"
#include "PortsListing.h"
#include "PortsReport.h"
#include "SerialDevices.h"
#include "Translate.h"

namespace fs = std::filesystem;

namespace {

// The port numbers the map has an entry for: com1 to com255.
std::vector<unsigned> MappedPorts(const std::string& Directory) {
  std::vector<unsigned> Ports;
  std::error_code Error;
  for (const fs::directory_entry& Entry : fs::directory_iterator(Directory, Error)) {
    const std::string Name = Entry.path().filename().string();
    if (!Name.starts_with("com")) continue;
    if (const std::optional<uint8_t> Port = ParseComPortNumber(std::string_view(Name).substr(3)))
      Ports.push_back(*Port);
  }
  std::sort(Ports.begin(), Ports.end());
  return Ports;
}

// The lowest number that neither has a map entry nor reaches a device of its own.
unsigned FreePortNumber(const std::vector<unsigned>& Mapped) {
  for (unsigned Port = 1; Port <= 255; ++Port) {
    std::error_code Error;
    if (std::find(Mapped.begin(), Mapped.end(), Port) == Mapped.end() &&
        !fs::exists(ComPortFallbackDevice(Port), Error))
      return Port;
  }
  return 0;
}

// How to reach an unmapped device: a serial port of the machine is already
// its COM number; any other device gets the link that maps it.
std::string Advice(const TSerialDeviceName& Device, const std::vector<unsigned>& Mapped, unsigned Free,
                   const std::string& Directory) {
  if (Device.Device.starts_with("/dev/ttyS") && Device.ById.empty()) {
    const std::string Number = Device.Device.substr(9);
    if (!Number.empty() && std::all_of(Number.begin(), Number.end(), ::isdigit)) {
      try {
        const auto Port = static_cast<unsigned>(DecimalNumber(Number, 0, std::numeric_limits<unsigned>::max() - 1) + 1);
        if (std::find(Mapped.begin(), Mapped.end(), Port) == Mapped.end())
          return Tr("is COM{1} without a map entry", {std::to_string(Port)});
      } catch (const TBadNumber&) {
        // beyond any COM number: no number to give it
      }
    }
  }
  if (Free == 0 || Directory.empty()) return "";
  const std::string Name = Device.ById.empty() ? Device.Device : Device.ById;
  return Tr("map it as COM{1}: {2}", {std::to_string(Free), "mkdir -p " + Directory + " && ln -s " + Name + " " +
                                                                ComPortMapEntry(Directory, Free)});
}

}  // namespace

const char* const kPortsSummary =
    TrLater("List the COM port map and the machine's serial devices, or say why one port will not open.");

int PrintPorts(std::ostream& Out, bool Json) {
  TPortsListing Listing(Out, Json);
  const std::string Directory = ComPortMapDirectory();
  const std::vector<unsigned> Mapped = MappedPorts(Directory);
  Listing.Heading(
      Tr("COM port map: {1}", {Directory.empty() ? Tr("none (neither XDG_CONFIG_HOME nor HOME is set)") : Directory}),
      Directory);
  const std::vector<TSerialDeviceName> Devices = ListSerialDevices();
  std::set<std::string> Reached;
  if (Mapped.empty()) Listing.Nothing(Tr("no port is mapped"));
  for (unsigned Port : Mapped) {
    const TPortDiagnosis Diagnosis = DiagnosePort(Port);
    if (!Diagnosis.Device.empty()) Reached.insert(Diagnosis.Device);
    const auto Device = std::find_if(Devices.begin(), Devices.end(),
                                     [&](const TSerialDeviceName& D) { return D.Device == Diagnosis.Device; });
    Listing.Port(Diagnosis, Device == Devices.end() ? nullptr : &*Device);
  }

  Listing.UnmappedHeading();
  const unsigned Free = FreePortNumber(Mapped);
  bool Any = false;
  for (const TSerialDeviceName& Device : Devices) {
    if (Reached.count(Device.Device)) continue;
    Any = true;
    Listing.Unmapped(Device, Advice(Device, Mapped, Free, Directory));
  }
  if (!Any) Listing.Nothing(Tr("none"));
  Listing.End();
  return ExitStatus::kGood;
}
