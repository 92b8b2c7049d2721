/*
 * Walks the present devices of the system's Ports class and maps each COM number to the device's
 * friendly name. For each device the number is read first, from the device's registry key, and the
 * name only when there is a number; a device that lacks either is skipped. Both registry texts are
 * cut at their first NUL before they are converted.
 */
#include "ComPortNamesWindows.h"

// The class GUIDs are defined where initguid.h comes before devguid.h.
// clang-format off
#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>
// clang-format on

#include <optional>

#include "ComPortName.h"
#include "WindowsText.h"

namespace {

// A REG_SZ as the registry holds it: not always ended by a NUL.
std::wstring RegistryText(const std::wstring& Bytes) {
  const size_t End = Bytes.find(L'\0');
  return End == std::wstring::npos ? Bytes : Bytes.substr(0, End);
}

// The port number of the device's "PortName" ("COM3"), from its key.
std::optional<uint8_t> PortNumberOf(HDEVINFO Devices, SP_DEVINFO_DATA& Device) {
  const HKEY Key = SetupDiOpenDevRegKey(Devices, &Device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
  // A failed open is reported as INVALID_HANDLE_VALUE, not as null.
  if (Key == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring Name(64, L'\0');
  DWORD Bytes = static_cast<DWORD>(Name.size() * sizeof(wchar_t)), Type = 0;
  const LSTATUS Status =
      RegQueryValueExW(Key, L"PortName", nullptr, &Type, reinterpret_cast<BYTE*>(Name.data()), &Bytes);
  // Closed before the status is looked at, so the returns below leave no key open.
  RegCloseKey(Key);
  if (Status != ERROR_SUCCESS || Type != REG_SZ) return std::nullopt;
  // Bytes now holds the size read: "COM3" with its NUL is 10 bytes, so 5 characters are kept and
  // RegistryText drops the NUL.
  Name = RegistryText(Name.substr(0, Bytes / sizeof(wchar_t)));
  if (!Name.starts_with(L"COM")) return std::nullopt;
  return ParseComPortNumber(Narrow(Name.substr(3)));
}

std::string FriendlyNameOf(HDEVINFO Devices, SP_DEVINFO_DATA& Device) {
  DWORD Type = 0, Bytes = 0;
  // Without a buffer this call only asks for the size; Bytes stays 0 when the device has no such
  // property.
  SetupDiGetDeviceRegistryPropertyW(Devices, &Device, SPDRP_FRIENDLYNAME, &Type, nullptr, 0, &Bytes);
  if (Bytes == 0) return {};
  // One character more than the value needs, so a NUL follows even a text stored without one.
  std::wstring Name(Bytes / sizeof(wchar_t) + 1, L'\0');
  if (!SetupDiGetDeviceRegistryPropertyW(Devices, &Device, SPDRP_FRIENDLYNAME, &Type,
                                         reinterpret_cast<BYTE*>(Name.data()), Bytes, nullptr) ||
      Type != REG_SZ)
    return {};
  return Narrow(RegistryText(Name));
}

}  // namespace

std::map<unsigned, std::string> ComPortFriendlyNames() {
  std::map<unsigned, std::string> Names;
  const HDEVINFO Devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (Devices == INVALID_HANDLE_VALUE) return Names;
  SP_DEVINFO_DATA Device{};
  // SetupAPI requires the size to be set before the structure is passed to it.
  Device.cbSize = sizeof Device;
  for (DWORD Index = 0; SetupDiEnumDeviceInfo(Devices, Index, &Device); ++Index) {
    const std::optional<uint8_t> Number = PortNumberOf(Devices, Device);
    if (!Number) continue;
    // When two devices give the same number, emplace keeps the first one's name.
    if (std::string Name = FriendlyNameOf(Devices, Device); !Name.empty()) Names.emplace(*Number, std::move(Name));
  }
  SetupDiDestroyDeviceInfoList(Devices);
  return Names;
}
