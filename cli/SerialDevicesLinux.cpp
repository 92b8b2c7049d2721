// Serial devices on Linux, as udev's library tells of them: the terminals
// that sit on hardware (a built-in UART only when the kernel found one
// behind it), each USB adapter's identity, and the stable names under
// /dev/serial/by-id that udev's rules made.
#include <libudev.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "SerialDevices.h"

namespace fs = std::filesystem;

namespace {

struct TUdevRelease {
  void operator()(udev* Udev) const { udev_unref(Udev); }
  void operator()(udev_enumerate* List) const { udev_enumerate_unref(List); }
  void operator()(udev_device* Device) const { udev_device_unref(Device); }
};
template <class T>
using TUdevHandle = std::unique_ptr<T, TUdevRelease>;

std::string Text(const char* Value) { return Value ? Value : ""; }

// A built-in UART slot the kernel found empty reports type 0; a terminal
// with no device behind it (a console, a pseudo-terminal) is no port.
bool HasHardware(udev_device* Tty) {
  return udev_device_get_parent(Tty) && Text(udev_device_get_sysattr_value(Tty, "type")) != "0";
}

// The adapter's own name for its maker or product, else the name udev's
// hardware database gave it (only where udev runs).
std::string NameOf(udev_device* Usb, const char* Attribute, const char* FromDatabase) {
  const std::string Own = Text(udev_device_get_sysattr_value(Usb, Attribute));
  return Own.empty() ? Text(udev_device_get_property_value(Usb, FromDatabase)) : Own;
}

// The driver nearest the terminal, below the USB device itself: the USB
// serial driver of the port the terminal sits on (ftdi_sio), or the
// interface's (cdc_acm).
std::string DriverOf(udev_device* Tty, udev_device* Usb) {
  const std::string UsbPath = Text(udev_device_get_syspath(Usb));
  for (udev_device* Step = udev_device_get_parent(Tty); Step && Text(udev_device_get_syspath(Step)) != UsbPath;
       Step = udev_device_get_parent(Step))
    if (const char* Driver = udev_device_get_driver(Step)) return Driver;
  return "";
}

std::optional<TUsbAdapter> UsbAdapterOf(udev_device* Tty) {
  // Owned by Tty, as every parent is.
  udev_device* Usb = udev_device_get_parent_with_subsystem_devtype(Tty, "usb", "usb_device");
  if (!Usb) return std::nullopt;
  return TUsbAdapter{DriverOf(Tty, Usb),
                     Text(udev_device_get_sysattr_value(Usb, "idVendor")),
                     Text(udev_device_get_sysattr_value(Usb, "idProduct")),
                     NameOf(Usb, "manufacturer", "ID_VENDOR_FROM_DATABASE"),
                     NameOf(Usb, "product", "ID_MODEL_FROM_DATABASE"),
                     Text(udev_device_get_sysattr_value(Usb, "serial"))};
}

// Device → its stable name. udev's rules make the links; where no udev runs
// there are none, and no name is made up for a link that does not exist.
std::map<std::string, std::string> StableNames() {
  std::map<std::string, std::string> Names;
  std::error_code Error;
  for (const fs::directory_entry& Link : fs::directory_iterator("/dev/serial/by-id", Error)) {
    const fs::path Device = fs::canonical(Link.path(), Error);
    if (!Error) Names.emplace(Device.string(), Link.path().string());
  }
  return Names;
}

}  // namespace

std::vector<TSerialDeviceName> ListSerialDevices() {
  std::vector<TSerialDeviceName> Found;
  const TUdevHandle<udev> Udev(udev_new());
  if (!Udev) return Found;
  const TUdevHandle<udev_enumerate> List(udev_enumerate_new(Udev.get()));
  if (!List || udev_enumerate_add_match_subsystem(List.get(), "tty") < 0 || udev_enumerate_scan_devices(List.get()) < 0)
    return Found;
  const std::map<std::string, std::string> Stable = StableNames();
  udev_list_entry* Entry = nullptr;
  udev_list_entry_foreach(Entry, udev_enumerate_get_list_entry(List.get())) {
    const TUdevHandle<udev_device> Tty(udev_device_new_from_syspath(Udev.get(), udev_list_entry_get_name(Entry)));
    if (!Tty || !HasHardware(Tty.get())) continue;
    const std::string Device = Text(udev_device_get_devnode(Tty.get()));
    std::error_code Error;
    if (Device.empty() || !fs::exists(Device, Error)) continue;
    const auto Name = Stable.find(Device);
    Found.push_back({Device, Name == Stable.end() ? "" : Name->second, UsbAdapterOf(Tty.get())});
  }
  std::sort(Found.begin(), Found.end(), [](const auto& A, const auto& B) {
    // Named ones first, by name; the rest by device.
    if (A.ById.empty() != B.ById.empty()) return B.ById.empty();
    return A.ById.empty() ? A.Device < B.Device : A.ById < B.ById;
  });
  return Found;
}
