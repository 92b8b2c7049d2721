#pragma once
// What every serial service promises, written once and run against each
// line it can drive: a pseudo-terminal pair, a pair of real ports, the Wine
// null-modem pair and the virtual line. A line under test is a device the
// service opens plus a peer the test drives. What a line cannot show it says
// in its capabilities; the cases that need one skip and name it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SerialService.h"

using std::chrono::milliseconds;
// A moment on the line's own clock: the steady clock, or virtual time.
using TLineTime = std::chrono::microseconds;

enum class TCapability {
  // A second open of a held port by the same service is refused.
  ExclusiveOpen,
  // So is an open by another program, and by another service in this one.
  ExclusiveAgainstOtherPrograms,
  // The device's own line set-up can be read back (DeviceLineOf).
  DeviceLine,
  // The device has DTR and RTS that can be read back from it.
  ModemLines,
  // GetLineSettings tells DTR and RTS as they were set.
  ModemFlagsReadBack,
  // A peer that does not read fills the line until a write waits.
  FullLine,
  // The peer can hang up, and the port sees it.
  HangUp,
};
std::string CapabilityName(TCapability Capability);

// Bytes the peer sends At after the schedule begins.
struct TTimedBytes {
  milliseconds At;
  std::vector<uint8_t> Bytes;
};

// How far the line's reads may end from the moment the time-outs name: never
// before by more than Early (a clock's rounding), never after by more than
// Late (a loaded machine). Both are 0 in virtual time.
struct TTolerance {
  milliseconds Early;
  milliseconds Late;
};

// The device's line set-up as the device itself reports it.
struct TDeviceLine {
  uint32_t InputBaud = 0;
  uint32_t OutputBaud = 0;
  unsigned DataBits = 0;
  bool Parity = true;
  bool TwoStopBits = true;
  bool HardwareFlow = true;
  bool SoftwareFlow = true;
  // Any change of the bytes on the way in or out, echo, signals, line editing.
  bool Processing = true;
  // The receiver is on and carrier is not waited for.
  bool ReceiverOnLocalLine = false;
  // Reads wait for no byte count and no timer of the device's own.
  bool ReadsWaitForNothing = false;
  // Set when the device has modem lines.
  std::optional<bool> Dtr;
  std::optional<bool> Rts;
};

class TContractLine {
 public:
  using THandle = TSerialService::THandle;

  virtual ~TContractLine() = default;

  virtual TSerialService& Service() = 0;
  // The name the service opens the device by ("Com7:").
  virtual std::string PortName() const = 0;
  virtual std::set<TCapability> Capabilities() const = 0;
  virtual TTolerance Tolerance() const = 0;
  // Handles this platform could mistake for a port (besides the invalid
  // one and a closed one).
  virtual std::vector<THandle> ForeignHandles() = 0;

  // The peer: sends the schedule from now on, while the test goes on;
  // tells the moment the schedule began.
  virtual TLineTime PeerSends(const std::vector<TTimedBytes>& Schedule) = 0;
  // Waits until the whole schedule has been sent.
  virtual void PeerFinishes() = 0;
  // What the port sent, until Count bytes came or a generous limit passed.
  virtual std::vector<uint8_t> PeerReceives(std::size_t Count) = 0;
  // Needs HangUp.
  virtual void PeerHangsUp() {}

  virtual TLineTime Now() = 0;
  // Lets a little time pass while the test waits for something.
  virtual void Pause(milliseconds Time) = 0;

  // Needs ExclusiveAgainstOtherPrograms: who, besides the holder, got the
  // port open; empty when nobody did.
  virtual std::string OpenedElsewhere() { return {}; }
  // Needs DeviceLine.
  virtual std::optional<TDeviceLine> DeviceLineOf(THandle) { return std::nullopt; }

  bool Has(TCapability Capability) const { return Capabilities().contains(Capability); }

  // The port opened and configured as the driver does it.
  THandle OpenConfigured();
  std::vector<uint8_t> ReadOnce(THandle Handle, uint32_t Count, bool& Ok);
  // Waits until the port's input queue holds at least Count bytes.
  bool WaitForWaiting(THandle Handle, uint32_t Count);
  milliseconds Since(TLineTime Start);
};

// One line the contract runs against, by name.
struct TContractLineMaker {
  std::string Name;
  std::function<std::unique_ptr<TContractLine>()> Make;
};

// A failure names the line and the row, not their bytes.
inline void PrintTo(const TContractLineMaker& Maker, std::ostream* Out) { *Out << Maker.Name; }

// The driver's settings for the port.
inline constexpr TLineSettings kContractLine{9600, 8, 0, 0, TLineFlag::Binary};
inline constexpr TTimeouts kContractTimeouts{300, 0, 400, 0, 400};

// A read whose bytes come on a schedule, and how it ends.
struct TTimedRead {
  const char* Name;
  std::vector<TTimedBytes> Schedule;
  uint32_t Count;
  std::vector<uint8_t> Read;
  milliseconds Ends;          // after the read and its schedule began
  std::vector<uint8_t> Rest;  // what the next read takes
};

inline void PrintTo(const TTimedRead& Row, std::ostream* Out) { *Out << Row.Name; }

class SerialContract : public testing::TestWithParam<TContractLineMaker> {
 protected:
  void SetUp() override { Line = GetParam().Make(); }
  std::unique_ptr<TContractLine> Line;
};

class SerialContractRead : public testing::TestWithParam<std::tuple<TContractLineMaker, TTimedRead>> {
 protected:
  void SetUp() override { Line = std::get<0>(GetParam()).Make(); }
  std::unique_ptr<TContractLine> Line;
};

const std::vector<TTimedRead>& ContractReads();
std::string ContractReadName(const testing::TestParamInfo<std::tuple<TContractLineMaker, TTimedRead>>& Info);
std::string ContractLineName(const testing::TestParamInfo<TContractLineMaker>& Info);

// Runs the contract against the lines Makers gives (none: no tests).
#define INSTANTIATE_SERIAL_CONTRACT(Prefix, Makers)                                                         \
  INSTANTIATE_TEST_SUITE_P(Prefix, SerialContract, testing::ValuesIn(Makers), ContractLineName);            \
  INSTANTIATE_TEST_SUITE_P(Prefix, SerialContractRead,                                                      \
                           testing::Combine(testing::ValuesIn(Makers), testing::ValuesIn(ContractReads())), \
                           ContractReadName)
