#include "PortsReport.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

#include "ComPortMap.h"
#include "ExitStatus.h"
#include "PortDiagnosis.h"
#include "SerialDevices.h"

namespace fs = std::filesystem;

namespace {

// The port numbers the map has an entry for: com1 to com255.
std::vector<unsigned> MappedPorts(const std::string& Directory) {
  std::vector<unsigned> Ports;
  std::error_code Error;
  for (const fs::directory_entry& Entry : fs::directory_iterator(Directory, Error)) {
    const std::string Name = Entry.path().filename().string();
    if (const std::optional<uint8_t> Port = ParseComPortName("Com" + Name.substr(std::min<size_t>(3, Name.size())) + ":");
        Port && Name.starts_with("com"))
      Ports.push_back(*Port);
  }
  std::sort(Ports.begin(), Ports.end());
  return Ports;
}

const char* YesNo(bool Value) { return Value ? "yes" : "no"; }

void PrintPortLine(const TPortDiagnosis& Port, std::ostream& Out) {
  const bool Exists = !Port.Device.empty() && Port.Problem != TPortProblem::NoSuchDevice;
  const bool Busy = Port.Problem == TPortProblem::Busy;
  const bool MayOpen = Port.Problem == TPortProblem::None || Busy;
  std::string Device = Port.Device.empty() ? "(leads nowhere)" : Port.Device;
  char Line[512];
  std::snprintf(Line, sizeof Line, "COM%-4u %-32s %-7s %-9s %s", Port.PortNumber, Device.c_str(), YesNo(Exists),
                Exists ? YesNo(MayOpen) : "-", Busy ? ("yes" + (Port.Holder.empty() ? "" : ", " + Port.Holder)).c_str() : (Exists && MayOpen ? "no" : "-"));
  Out << Line << "\n";
  if (!Port.Reason.empty() && !Busy) Out << "        " << Port.Reason << "\n";
}

// The lowest number that neither has a map entry nor reaches a device of its own.
unsigned FreePortNumber(const std::vector<unsigned>& Mapped) {
  for (unsigned Port = 1; Port <= 255; ++Port) {
    std::error_code Error;
    if (std::find(Mapped.begin(), Mapped.end(), Port) == Mapped.end() && !fs::exists(ComPortFallbackDevice(Port), Error))
      return Port;
  }
  return 0;
}

}  // namespace

int PrintPorts(std::ostream& Out) {
  const std::string Directory = ComPortMapDirectory();
  const std::vector<unsigned> Mapped = MappedPorts(Directory);
  Out << "COM port map: " << (Directory.empty() ? "none (neither XDG_CONFIG_HOME nor HOME is set)" : Directory) << "\n";
  std::set<std::string> Reached;
  if (Mapped.empty()) {
    Out << "  no port is mapped\n";
  } else {
    char Header[256];
    std::snprintf(Header, sizeof Header, "%-7s %-32s %-7s %-9s %s", "port", "device", "exists", "may open", "busy");
    Out << Header << "\n";
  }
  for (unsigned Port : Mapped) {
    const TPortDiagnosis Diagnosis = DiagnosePort(Port);
    if (!Diagnosis.Device.empty()) Reached.insert(Diagnosis.Device);
    PrintPortLine(Diagnosis, Out);
  }

  Out << "\nSerial devices no COM number maps:\n";
  const unsigned Free = FreePortNumber(Mapped);
  bool Any = false;
  for (const TSerialDeviceName& Device : ListSerialDevices()) {
    if (Reached.count(Device.Device)) continue;
    Any = true;
    const std::string Name = Device.ById.empty() ? Device.Device : Device.ById;
    Out << "  " << Name << (Device.ById.empty() ? "" : " (" + Device.Device + ")") << "\n";
    if (Device.Device.starts_with("/dev/ttyS") && Device.ById.empty()) {
      const std::string Number = Device.Device.substr(9);
      if (!Number.empty() && std::all_of(Number.begin(), Number.end(), ::isdigit) &&
          std::find(Mapped.begin(), Mapped.end(), std::stoul(Number) + 1) == Mapped.end()) {
        Out << "    is COM" << std::stoul(Number) + 1 << " without a map entry\n";
        continue;
      }
    }
    if (Free != 0 && !Directory.empty())
      Out << "    map it as COM" << Free << ": mkdir -p " << Directory << " && ln -s " << Name << " "
          << ComPortMapEntry(Directory, Free) << "\n";
  }
  if (!Any) Out << "  none\n";
  Out << std::flush;
  return ExitStatus::kGood;
}

int CheckPort(unsigned Port, std::ostream& Out) {
  const TPortDiagnosis Diagnosis = DiagnosePort(Port);
  Out << "COM" << Port << ": " << Diagnosis.Path;
  if (!Diagnosis.Device.empty() && Diagnosis.Device != Diagnosis.Path) Out << " -> " << Diagnosis.Device;
  Out << "\n";
  if (Diagnosis.Problem == TPortProblem::None) {
    Out << "It opens as the driver opens it: ready for Init.\n";
    return ExitStatus::kGood;
  }
  Out << Diagnosis.Reason << "\n";
  return ExitStatus::kPortNotOpened;
}
