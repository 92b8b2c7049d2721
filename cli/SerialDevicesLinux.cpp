// Serial devices on Linux: the stable names under /dev/serial/by-id, and the
// terminals of /sys/class/tty that sit on hardware (a built-in UART only when
// the kernel found one behind it).
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "SerialDevices.h"

namespace fs = std::filesystem;

namespace {

bool HasHardware(const fs::path& Entry) {
  std::error_code Error;
  if (!fs::exists(Entry / "device", Error)) return false;
  // A built-in UART slot the kernel found empty reports type 0.
  std::ifstream Type(Entry / "type");
  int Value = -1;
  return !(Type >> Value) || Value != 0;
}

}  // namespace

std::vector<TSerialDeviceName> ListSerialDevices() {
  std::vector<TSerialDeviceName> Found;
  std::error_code Error;
  for (const fs::directory_entry& Link : fs::directory_iterator("/dev/serial/by-id", Error)) {
    const fs::path Device = fs::canonical(Link.path(), Error);
    if (!Error) Found.push_back({Device.string(), Link.path().string()});
  }
  std::sort(Found.begin(), Found.end(), [](const auto& A, const auto& B) { return A.ById < B.ById; });
  std::vector<TSerialDeviceName> Others;
  for (const fs::directory_entry& Entry : fs::directory_iterator("/sys/class/tty", Error)) {
    const std::string Device = "/dev/" + Entry.path().filename().string();
    const bool Named = std::any_of(Found.begin(), Found.end(), [&](const auto& D) { return D.Device == Device; });
    if (!Named && HasHardware(Entry.path()) && fs::exists(Device, Error)) Others.push_back({Device, ""});
  }
  std::sort(Others.begin(), Others.end(), [](const auto& A, const auto& B) { return A.Device < B.Device; });
  Found.insert(Found.end(), Others.begin(), Others.end());
  return Found;
}
