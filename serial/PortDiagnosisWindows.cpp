// Why a COM port can or cannot be opened, on Windows: the device the
// system's name COMN stands for, and what opening it as the driver does
// (exclusive, then its line settings read) tells.
#include <windows.h>

#include "ComPortName.h"
#include "PortDiagnosis.h"
#include "Translate.h"
#include "WindowsSerialService.h"
#include "WindowsText.h"

namespace {

// The system's own sentence for Error, without its line break.
std::string SystemMessage(DWORD Error) {
  wchar_t* Text = nullptr;
  const DWORD Length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, Error, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
  std::wstring Message(Text != nullptr ? Text : L"", Length);
  LocalFree(Text);
  while (!Message.empty() && (Message.back() == L'\n' || Message.back() == L'\r' || Message.back() == L'.'))
    Message.pop_back();
  return Message.empty() ? Tr("system error {1}", {std::to_string(Error)}) : Narrow(Message);
}

void Fail(TPortDiagnosis& Diagnosis, TPortProblem Problem, DWORD Error, std::string Reason) {
  Diagnosis.Problem = Problem;
  Diagnosis.Error = static_cast<int>(Error);
  Diagnosis.Reason = std::move(Reason);
}

void NoSuchPort(TPortDiagnosis& Diagnosis, DWORD Error) {
  Fail(Diagnosis, TPortProblem::NoSuchDevice, Error,
       Tr("{1} does not exist on this machine; plug the adapter in and look up its number in Device Manager",
          {ComPortLabel(Diagnosis.PortNumber)}));
}

}  // namespace

TPortDiagnosis DescribePort(unsigned PortNumber) {
  TPortDiagnosis Diagnosis;
  Diagnosis.PortNumber = PortNumber;
  Diagnosis.Path = Narrow(WindowsComDevicePath(PortNumber));
  wchar_t Target[1024] = {};
  if (QueryDosDeviceW((L"COM" + std::to_wstring(PortNumber)).c_str(), Target, 1024) == 0) {
    NoSuchPort(Diagnosis, GetLastError());
    return Diagnosis;
  }
  Diagnosis.Device = Narrow(Target);
  return Diagnosis;
}

TPortDiagnosis DiagnosePort(unsigned PortNumber) {
  const HANDLE Port = CreateFileW(WindowsComDevicePath(PortNumber).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Port == INVALID_HANDLE_VALUE) return ExplainOpenFailure(PortNumber, {static_cast<int>(GetLastError()), {}});
  TPortDiagnosis Diagnosis = ExplainOpenFailure(PortNumber, {});
  DCB Settings{};
  Settings.DCBlength = sizeof(Settings);
  if (!GetCommState(Port, &Settings)) {
    const DWORD Error = GetLastError();
    Fail(Diagnosis, TPortProblem::NotASerialDevice, Error,
         Tr("{1} opens but is no serial port: {2}", {ComPortLabel(PortNumber), SystemMessage(Error)}));
  }
  CloseHandle(Port);
  return Diagnosis;
}

TPortDiagnosis ExplainOpenFailure(unsigned PortNumber, const TOpenError& Failure) {
  // The open has the last word: a port the system names nowhere may still
  // open (Wine reaches its COM links only when they are opened).
  TPortDiagnosis Diagnosis = DescribePort(PortNumber);
  Diagnosis.Problem = TPortProblem::None;
  Diagnosis.Error = 0;
  Diagnosis.Reason.clear();
  const auto Error = static_cast<DWORD>(Failure.Error);
  const std::string Port = ComPortLabel(PortNumber);
  switch (Error) {
    case ERROR_SUCCESS: break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: NoSuchPort(Diagnosis, Error); break;
    // A port held by another program refuses every further open.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      Fail(Diagnosis, TPortProblem::Busy, Error,
           Tr("{1} is in use by another program; close the port there first", {Port}));
      break;
    default: Fail(Diagnosis, TPortProblem::Other, Error, Tr("{1} cannot be opened: {2}", {Port, SystemMessage(Error)}));
  }
  return Diagnosis;
}
