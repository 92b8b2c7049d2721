#pragma once
// The machine's serial devices, for kesmar-cli ports.
#include <string>
#include <vector>

struct TSerialDeviceName {
  std::string Device;  // e.g. /dev/ttyUSB0
  std::string ById;    // its stable name under /dev/serial/by-id, empty when it has none
};

// Devices with a stable name first, then the others, each once.
std::vector<TSerialDeviceName> ListSerialDevices();
