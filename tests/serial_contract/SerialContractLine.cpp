/*
 * Gives the contract cases their shared steps on top of the line's virtual methods: opening a port
 * as configured, a single read, a bounded wait for queued input, and the names shown in skips and
 * test reports. Time is taken from Now and passed with Pause, so the same code serves the steady
 * clock and virtual time.
 */
#include "SerialContract.h"

std::string CapabilityName(TCapability Capability) {
  switch (Capability) {
    case TCapability::ExclusiveOpen: return "ExclusiveOpen (a second open of a held port is refused)";
    case TCapability::ExclusiveAgainstOtherPrograms:
      return "ExclusiveAgainstOtherPrograms (another program is kept out)";
    case TCapability::DeviceLine: return "DeviceLine (the device's own set-up can be read back)";
    case TCapability::ModemLines: return "ModemLines (DTR and RTS can be read from the device)";
    case TCapability::ModemFlagsReadBack: return "ModemFlagsReadBack (the settings tell DTR and RTS as set)";
    case TCapability::FullLine: return "FullLine (a peer that does not read holds a write back)";
    case TCapability::HangUp: return "HangUp (the peer can hang up and the port sees it)";
  }
  return "an unnamed capability";
}

// The checks here are non-fatal, so a failed open still returns its invalid handle; a case that
// depends on the handle asserts it itself.
TContractLine::THandle TContractLine::OpenConfigured() {
  TSerialService& Port = Service();
  const THandle Handle = Port.Open(PortName());
  EXPECT_NE(Handle, TSerialService::kInvalidHandle);
  EXPECT_TRUE(Port.SetupQueues(Handle, 256, 256));
  TLineSettings Before;
  EXPECT_TRUE(Port.GetLineSettings(Handle, Before));
  EXPECT_TRUE(Port.SetLineSettings(Handle, kContractLine)) << "a port without modem lines is set up all the same";
  EXPECT_TRUE(Port.SetTimeouts(Handle, kContractTimeouts));
  return Handle;
}

std::vector<uint8_t> TContractLine::ReadOnce(THandle Handle, uint32_t Count, bool& Ok) {
  std::vector<uint8_t> Buffer(Count);
  uint32_t Read = 0;
  Ok = Service().Read(Handle, Buffer.data(), Count, Read);
  // Cut to what came: 5 bytes asked and 1 arrived gives a one-byte vector, which the cases compare
  // whole.
  Buffer.resize(Read);
  return Buffer;
}

bool TContractLine::WaitForWaiting(THandle Handle, uint32_t Count) {
  // Generous: long enough for a loaded machine, short against a hang.
  constexpr milliseconds kArrival{2000};
  // On the virtual line Pause is what advances the clock, so that bytes due later can arrive.
  for (const TLineTime Start = Now(); Since(Start) < kArrival; Pause(milliseconds(2))) {
    uint32_t Waiting = 0;
    if (Service().ClearErrors(Handle, Waiting) && Waiting >= Count) return true;
  }
  return false;
}

milliseconds TContractLine::Since(TLineTime Start) { return std::chrono::duration_cast<milliseconds>(Now() - Start); }

std::string ContractLineName(const testing::TestParamInfo<TContractLineMaker>& Info) { return Info.param.Name; }

std::string ContractReadName(const testing::TestParamInfo<std::tuple<TContractLineMaker, TTimedRead>>& Info) {
  return std::get<0>(Info.param).Name + "_" + std::get<1>(Info.param).Name;
}
