#pragma once
#include <map>

#include "SerialDevice.h"
#include "SerialService.h"

// Serial ports of the machine, over termios. "ComN:" names resolve through
// the COM port map (ComPortMap.h). A handle is the port's descriptor; only
// handles this service opened and has not closed are used, any other fails.
class TLinuxSerialService final : public TSerialService {
 public:
  THandle Open(const std::string& DeviceName) override;
  TOpenError LastOpenError() const override { return FLastOpenError; }
  bool SetupQueues(THandle Handle, uint32_t InputSize, uint32_t OutputSize) override;
  bool GetLineSettings(THandle Handle, TLineSettings& Settings) override;
  bool SetLineSettings(THandle Handle, const TLineSettings& Settings) override;
  bool SetTimeouts(THandle Handle, const TTimeouts& Timeouts) override;
  bool ClearErrors(THandle Handle, uint32_t& WaitingInput) override;
  bool Purge(THandle Handle) override;
  bool Write(THandle Handle, const uint8_t* Data, uint32_t Count, uint32_t& Written) override;
  bool Read(THandle Handle, uint8_t* Buffer, uint32_t Count, uint32_t& Read) override;
  bool DeviceGone(THandle Handle) override;
  void Close(THandle Handle) override;

 private:
  struct TPort {
    explicit TPort(TSerialDevice Opened) : Device(std::move(Opened)) {}
    TSerialDevice Device;
    TTimeouts Timeouts{};
    bool Gone = false;  // a read or write has seen the device go
  };
  TPort* Find(THandle Handle);

  std::map<THandle, TPort> FPorts;
  TOpenError FLastOpenError;
};
