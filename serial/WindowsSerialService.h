#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "EmptyReadWatch.h"
#include "SerialService.h"

// Serial ports of a Windows machine, on the kernel's communications calls.
// A handle is the port's kernel handle in its 32-bit form; only handles this
// service opened and has not closed are used, any other fails.
class TWindowsSerialService final : public TSerialService {
 public:
  ~TWindowsSerialService() override;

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
    HANDLE Port;
    TTimeouts Timeouts;
    bool Gone = false;  // a read or write failed the way a removed device fails
    TEmptyReadWatch EmptyReads;
  };
  TPort* Find(THandle Handle);

  std::map<THandle, TPort> FPorts;
  TOpenError FLastOpenError;
};

// The device path of COM port PortNumber: \\.\COMN. That form opens every
// number; the short "COMN:" form opens only ports 1 to 9.
std::wstring WindowsComDevicePath(unsigned PortNumber);
