#pragma once
// One serial device held for exclusive use. The owner closes the descriptor,
// drops the lock and leaves exclusive mode when it goes, so no failure path
// can leak the port.
#include <string>

class TSerialDevice {
 public:
  // Opens Path read-write and non-blocking, never as the controlling
  // terminal; it must be a terminal that no one else holds. A device that
  // does not own a descriptor (IsOpen false) when that fails.
  static TSerialDevice Open(const std::string& Path);

  TSerialDevice() = default;
  ~TSerialDevice();
  TSerialDevice(TSerialDevice&& Other) noexcept;
  TSerialDevice& operator=(TSerialDevice&& Other) noexcept;
  TSerialDevice(const TSerialDevice&) = delete;
  TSerialDevice& operator=(const TSerialDevice&) = delete;

  bool IsOpen() const { return FDescriptor >= 0; }
  int Descriptor() const { return FDescriptor; }

 private:
  explicit TSerialDevice(int Descriptor) : FDescriptor(Descriptor) {}
  void Release();

  int FDescriptor = -1;
  bool FExclusive = false;
};
