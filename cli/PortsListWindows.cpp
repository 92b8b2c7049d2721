// kesmar-cli ports on Windows: the COM ports the machine knows, as Device
// Manager lists them. Drivers name theirs under the registry's serial device
// map; the system's device names add any that a driver left out there. Each
// is shown with the name Device Manager gives its device, where it gives one.
#include <windows.h>

#include <map>
#include <ostream>
#include <string>

#include "ComPortName.h"
#include "ComPortNamesWindows.h"
#include "ExitStatus.h"
#include "PortDiagnosis.h"
#include "PortsListing.h"
#include "PortsReport.h"
#include "Translate.h"
#include "WindowsText.h"

namespace {

// Port number → the device a driver gave for it ("\Device\Serial0").
using TComPorts = std::map<unsigned, std::string>;

void AddPort(TComPorts& Ports, const std::wstring& Name, const std::string& Device) {
  if (!Name.starts_with(L"COM")) return;
  if (const std::optional<uint8_t> Number = ParseComPortNumber(Narrow(Name.substr(3)))) Ports.emplace(*Number, Device);
}

void AddRegisteredPorts(TComPorts& Ports) {
  HKEY Map = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &Map) != ERROR_SUCCESS)
    return;
  for (DWORD Index = 0;; ++Index) {
    wchar_t Device[256], Name[64];
    DWORD DeviceLength = std::size(Device), NameBytes = sizeof Name - sizeof(wchar_t), Type = 0;
    const LSTATUS Status =
        RegEnumValueW(Map, Index, Device, &DeviceLength, nullptr, &Type, reinterpret_cast<BYTE*>(Name), &NameBytes);
    if (Status == ERROR_NO_MORE_ITEMS) break;
    if (Status != ERROR_SUCCESS || Type != REG_SZ) continue;
    Name[NameBytes / sizeof(wchar_t)] = L'\0';
    AddPort(Ports, Name, Narrow(Device));
  }
  RegCloseKey(Map);
}

void AddDosDevicePorts(TComPorts& Ports) {
  std::wstring Names(64 * 1024, L'\0');
  const DWORD Length = QueryDosDeviceW(nullptr, Names.data(), static_cast<DWORD>(Names.size()));
  for (size_t Start = 0; Start < Length && Names[Start] != L'\0';) {
    const std::wstring Name(Names.c_str() + Start);
    AddPort(Ports, Name, "");
    Start += Name.size() + 1;
  }
}

}  // namespace

const char* const kPortsSummary = TrLater("List the COM ports of this machine, or say why one will not open.");

int PrintPorts(std::ostream& Out, bool Json) {
  TComPorts Ports;
  AddRegisteredPorts(Ports);
  AddDosDevicePorts(Ports);
  const std::map<unsigned, std::string> FriendlyNames = ComPortFriendlyNames();
  TPortsListing Listing(Out, Json);
  Listing.Heading(Tr("COM ports of this machine:"), "");
  if (Ports.empty()) Listing.Nothing(Tr("none; plug the adapter in and look for it in Device Manager"));
  for (const auto& [Number, Device] : Ports) {
    TPortDiagnosis Diagnosis = DiagnosePort(Number);
    if (Diagnosis.Device.empty()) Diagnosis.Device = Device;
    const auto Named = FriendlyNames.find(Number);
    const std::string FriendlyName = Named == FriendlyNames.end() ? "" : Named->second;
    Listing.Port(Diagnosis, nullptr, &FriendlyName);
  }
  Listing.End();
  return ExitStatus::kGood;
}
