#pragma once
// The COM ports the Linux port host (kesmar-wine-ports) serves while a test
// program runs, and the far end of its null-modem pair.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <vector>

// COM N of the virtual dispenser (KESMAR_DISPENSER_COM).
unsigned DispenserPort();
// The two ends of the null-modem pair (KESMAR_NULL_MODEM "A:B"): the port
// under test and the far end that plays the device.
unsigned PortUnderTest();
unsigned FarEndPort();

// The device's end of the cable, opened with plain Windows calls.
class TFarEnd {
 public:
  explicit TFarEnd(unsigned PortNumber);
  ~TFarEnd();
  TFarEnd(const TFarEnd&) = delete;
  TFarEnd& operator=(const TFarEnd&) = delete;

  bool IsOpen() const { return FPort != INVALID_HANDLE_VALUE; }
  void Send(const std::vector<uint8_t>& Bytes);
  // What came from the port under test, until Count bytes came or Timeout
  // passed.
  std::vector<uint8_t> Receive(size_t Count, std::chrono::milliseconds Timeout);

 private:
  HANDLE FPort = INVALID_HANDLE_VALUE;
};
