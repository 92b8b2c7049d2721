#pragma once
// The machine's serial devices, for kesmar-cli ports.
#include <optional>
#include <string>
#include <vector>

// Which USB adapter a device is, as the adapter and its driver tell.
struct TUsbAdapter {
  std::string Driver;     // e.g. ftdi_sio
  std::string VendorId;   // four hex digits, e.g. 0403
  std::string ProductId;  // e.g. 6001
  std::string Maker;      // the maker's name, empty when neither the adapter nor the system's list gives one
  std::string Product;    // the product's name, likewise
  std::string Serial;     // the adapter's serial number, empty when it has none
};

struct TSerialDeviceName {
  std::string Device;              // e.g. /dev/ttyUSB0
  std::string ById;                // its stable name under /dev/serial/by-id, empty when it has none
  std::optional<TUsbAdapter> Usb;  // empty for a device that is no USB adapter
};

// Devices with a stable name first, then the others, each once.
std::vector<TSerialDeviceName> ListSerialDevices();
