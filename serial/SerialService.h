#pragma once
// The serial port as the driver sees it: one operation per step of opening,
// configuring and using the port. TLinuxSerialService is the real one,
// TVirtualLine (simulator/) plays a device in virtual time.
#include <cstdint>
#include <string>

// The line settings the driver reads, changes and writes back.
struct TLineSettings {
  uint32_t BaudRate = 0;
  uint8_t ByteSize = 8;
  uint8_t Parity = 0;    // 0: none
  uint8_t StopBits = 0;  // 0: one stop bit
  uint32_t Flags = 0;    // TLineFlag bits
};

// Bits of TLineSettings::Flags. The driver sets Flags to Binary alone:
// binary mode, no parity check, no flow control of any kind, DTR and RTS off.
namespace TLineFlag {
constexpr uint32_t Binary = 1u << 0;
constexpr uint32_t ParityCheck = 1u << 1;
constexpr uint32_t CtsOutputFlow = 1u << 2;
constexpr uint32_t DsrOutputFlow = 1u << 3;
constexpr uint32_t DtrOn = 1u << 4;
constexpr uint32_t XonXoffOutput = 1u << 8;
constexpr uint32_t XonXoffInput = 1u << 9;
constexpr uint32_t RtsOn = 1u << 12;
}  // namespace TLineFlag

// Read and write time-outs in milliseconds. A read of N bytes returns as soon
// as N bytes are there; once a byte has come, when ReadIntervalMs pass without
// another; and when ReadTotalConstantMs (+ N * ReadTotalMultiplierMs) have
// passed since it began. A zero disables that limit.
struct TTimeouts {
  uint32_t ReadIntervalMs = 0;
  uint32_t ReadTotalMultiplierMs = 0;
  uint32_t ReadTotalConstantMs = 0;
  uint32_t WriteTotalMultiplierMs = 0;
  uint32_t WriteTotalConstantMs = 0;
};

// Why the last Open failed, as the system told it, so that no one has to open
// the port again to find out.
struct TOpenError {
  int Error = 0;        // the system's error of the failing step (errno, GetLastError), 0 when none
  std::string Refusal;  // why the port was refused on purpose (a port map entry not followed), else empty
};

class TSerialService {
 public:
  using THandle = int;
  static constexpr THandle kInvalidHandle = -1;

  virtual ~TSerialService() = default;

  // Opens an existing port by its name ("Com2:") for reading and writing with
  // exclusive access; kInvalidHandle when it cannot be opened or is in use.
  virtual THandle Open(const std::string& DeviceName) = 0;
  // Why the last Open returned kInvalidHandle; empty after one that
  // succeeded, and from a line inside the program, which has no system error.
  virtual TOpenError LastOpenError() const { return {}; }
  // Recommended sizes of the receive and send queues.
  virtual bool SetupQueues(THandle Handle, uint32_t InputSize, uint32_t OutputSize) = 0;
  virtual bool GetLineSettings(THandle Handle, TLineSettings& Settings) = 0;
  virtual bool SetLineSettings(THandle Handle, const TLineSettings& Settings) = 0;
  virtual bool SetTimeouts(THandle Handle, const TTimeouts& Timeouts) = 0;
  // Clears the port's error state and tells how many received bytes wait.
  virtual bool ClearErrors(THandle Handle, uint32_t& WaitingInput) = 0;
  // Discards whatever waits in the send and the receive queue.
  virtual bool Purge(THandle Handle) = 0;
  // Blocks until all bytes are handed over or the write time-out runs out;
  // success carries the count actually written.
  virtual bool Write(THandle Handle, const uint8_t* Data, uint32_t Count, uint32_t& Written) = 0;
  // Blocks under the read time-outs; a time-out is a success with fewer
  // bytes, possibly none. A failed read brings no bytes (Read is 0).
  virtual bool Read(THandle Handle, uint8_t* Buffer, uint32_t Count, uint32_t& Read) = 0;
  // True once the port has hung up or its device has gone (unplugged, its far
  // side closed): nothing will ever come from it again. A port whose device
  // merely stays silent is not gone.
  virtual bool DeviceGone(THandle Handle) = 0;
  virtual void Close(THandle Handle) = 0;
};
