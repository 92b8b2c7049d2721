#include "WindowsSerialService.h"

#include <chrono>
#include <thread>

#include "ComPortName.h"
#include "LineDcb.h"
#include "ReadDeadline.h"

// The system's code for a device that is not there; mingw-w64's headers lack it.
#ifndef ERROR_NO_SUCH_DEVICE
#define ERROR_NO_SUCH_DEVICE 433L
#endif

namespace {

// A port without modem lines (an adapter without them, or a pseudo-terminal
// under Wine) refuses to raise or drop DTR and RTS: there is nothing to set.
bool HasNoModemLines(DWORD Error) { return Error == ERROR_NOT_SUPPORTED || Error == ERROR_INVALID_FUNCTION; }

bool SetModemLine(HANDLE Port, DWORD Function) {
  return EscapeCommFunction(Port, Function) || HasNoModemLines(GetLastError());
}

// DTR_CONTROL_ENABLE and RTS_CONTROL_ENABLE hold the line on; the DCB's
// "disable" values hold it off.
bool SetModemLines(HANDLE Port, uint32_t Flags) {
  return SetModemLine(Port, (Flags & TLineFlag::DtrOn) != 0 ? SETDTR : CLRDTR) &&
         SetModemLine(Port, (Flags & TLineFlag::RtsOn) != 0 ? SETRTS : CLRRTS);
}

// How a read or write fails once the device has gone: an unplugged adapter,
// or a terminal whose far side has closed.
bool IsDeviceLost(DWORD Error) {
  switch (Error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_SUCH_DEVICE:
    case ERROR_BROKEN_PIPE: return true;
    default: return false;
  }
}

}  // namespace

std::wstring WindowsComDevicePath(unsigned PortNumber) { return L"\\\\.\\COM" + std::to_wstring(PortNumber); }

TWindowsSerialService::~TWindowsSerialService() {
  for (const auto& [Handle, Port] : FPorts) CloseHandle(Port.Port);
}

TWindowsSerialService::TPort* TWindowsSerialService::Find(THandle Handle) {
  const auto Port = FPorts.find(Handle);
  return Port == FPorts.end() ? nullptr : &Port->second;
}

TSerialService::THandle TWindowsSerialService::Open(const std::string& DeviceName) {
  FLastOpenError = {};
  const auto PortNumber = ParseComPortName(DeviceName);
  if (!PortNumber) return kInvalidHandle;
  // No sharing: a port open in this or another program cannot be opened.
  const HANDLE Port = CreateFileW(WindowsComDevicePath(*PortNumber).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Port == INVALID_HANDLE_VALUE) {
    FLastOpenError.Error = static_cast<int>(GetLastError());
    return kInvalidHandle;
  }
  // Kernel handles keep their meaning in 32 bits (HandleToLong), so the
  // handle fits the driver's 32-bit field.
  const THandle Handle = HandleToLong(Port);
  FPorts[Handle] = TPort{Port, TTimeouts{}, false, TEmptyReadWatch{}};
  return Handle;
}

bool TWindowsSerialService::SetupQueues(THandle Handle, uint32_t InputSize, uint32_t OutputSize) {
  const TPort* Port = Find(Handle);
  return Port && SetupComm(Port->Port, InputSize, OutputSize);
}

bool TWindowsSerialService::GetLineSettings(THandle Handle, TLineSettings& Settings) {
  const TPort* Port = Find(Handle);
  DCB Dcb{};
  Dcb.DCBlength = sizeof(Dcb);
  if (!Port || !GetCommState(Port->Port, &Dcb)) return false;
  Settings = LineSettingsOf(Dcb);
  return true;
}

bool TWindowsSerialService::SetLineSettings(THandle Handle, const TLineSettings& Settings) {
  const TPort* Port = Find(Handle);
  DCB Dcb{};
  Dcb.DCBlength = sizeof(Dcb);
  // Read the port's state again, so that the members the settings do not
  // hold keep the values the port has.
  if (!Port || !GetCommState(Port->Port, &Dcb)) return false;
  ApplyLineSettings(Dcb, Settings);
  return SetCommState(Port->Port, &Dcb) && SetModemLines(Port->Port, Settings.Flags);
}

bool TWindowsSerialService::SetTimeouts(THandle Handle, const TTimeouts& Timeouts) {
  TPort* Port = Find(Handle);
  COMMTIMEOUTS Limits{Timeouts.ReadIntervalMs, Timeouts.ReadTotalMultiplierMs, Timeouts.ReadTotalConstantMs,
                      Timeouts.WriteTotalMultiplierMs, Timeouts.WriteTotalConstantMs};
  if (!Port || !SetCommTimeouts(Port->Port, &Limits)) return false;
  Port->Timeouts = Timeouts;
  return true;
}

bool TWindowsSerialService::ClearErrors(THandle Handle, uint32_t& WaitingInput) {
  WaitingInput = 0;
  const TPort* Port = Find(Handle);
  DWORD Errors = 0;
  COMSTAT State{};
  if (!Port || !ClearCommError(Port->Port, &Errors, &State)) return false;
  WaitingInput = State.cbInQue;
  return true;
}

bool TWindowsSerialService::Purge(THandle Handle) {
  const TPort* Port = Find(Handle);
  return Port && PurgeComm(Port->Port, PURGE_TXCLEAR | PURGE_RXCLEAR);
}

bool TWindowsSerialService::Write(THandle Handle, const uint8_t* Data, uint32_t Count, uint32_t& Written) {
  Written = 0;
  TPort* Port = Find(Handle);
  DWORD Done = 0;
  if (!Port) return false;
  if (!WriteFile(Port->Port, Data, Count, &Done, nullptr)) {
    Port->Gone = IsDeviceLost(GetLastError());
    return false;
  }
  Written = Done;
  return true;
}

bool TWindowsSerialService::Read(THandle Handle, uint8_t* Buffer, uint32_t Count, uint32_t& Read) {
  Read = 0;
  TPort* Port = Find(Handle);
  if (!Port) return false;
  const TSteadyTime Start = std::chrono::steady_clock::now();
  const auto Deadline = ReadDeadline(Port->Timeouts, Count, Start, std::nullopt);
  if (!Port->Gone) {
    DWORD Done = 0;
    if (ReadFile(Port->Port, Buffer, Count, &Done, nullptr)) {
      Port->Gone = Port->EmptyReads.LineGone(Start, std::chrono::steady_clock::now(), Deadline, Done);
      Read = Done;
      return !Port->Gone;
    }
    // The read that meets the loss ends at once, as one that sees a
    // terminal hang up does.
    Port->Gone = IsDeviceLost(GetLastError());
    if (Port->Gone) return false;
  }
  // A gone device fails every read at once. Wait out the time-out before
  // failing, so that a caller reading in a loop keeps its timing and does
  // not spin.
  if (Deadline) std::this_thread::sleep_until(*Deadline);
  return false;
}

bool TWindowsSerialService::DeviceGone(THandle Handle) {
  TPort* Port = Find(Handle);
  if (!Port) return false;
  // The port's status call fails once its device has been removed.
  DWORD Errors = 0;
  COMSTAT State{};
  if (!ClearCommError(Port->Port, &Errors, &State)) Port->Gone = true;
  return Port->Gone;
}

void TWindowsSerialService::Close(THandle Handle) {
  const auto Port = FPorts.find(Handle);
  if (Port == FPorts.end()) return;
  CloseHandle(Port->second.Port);
  FPorts.erase(Port);
}
