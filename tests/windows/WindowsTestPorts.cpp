/*
 * Reads the COM port numbers from environment variables and drives one port with plain Win32
 * calls. The port functions share one parser, which throws when its variable is not set. The far
 * end opens and configures its port on construction and closes it on destruction; a failed open
 * does not throw, so callers check IsOpen before they send or receive.
 */
#include "WindowsTestPorts.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "WindowsSerialService.h"

namespace {

unsigned FromEnvironment(const char* Name, size_t Field) {
  const char* Value = std::getenv(Name);
  if (Value == nullptr) throw std::runtime_error(std::string(Name) + " is not set: run under kesmar-wine-ports");
  std::string Text = Value;
  // Each step drops the text through the next colon: with "12:13", field 1 leaves "13". Field 0
  // keeps the whole text, and stoul stops at the colon and gives 12.
  for (; Field > 0; --Field) Text = Text.substr(Text.find(':') + 1);
  return static_cast<unsigned>(std::stoul(Text));
}

}  // namespace

unsigned DispenserPort() { return FromEnvironment("KESMAR_DISPENSER_COM", 0); }
unsigned PortUnderTest() { return FromEnvironment("KESMAR_NULL_MODEM", 0); }
unsigned FarEndPort() { return FromEnvironment("KESMAR_NULL_MODEM", 1); }

TFarEnd::TFarEnd(unsigned PortNumber) {
  FPort = CreateFileW(WindowsComDevicePath(PortNumber).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (FPort == INVALID_HANDLE_VALUE) return;
  DCB Dcb{};
  Dcb.DCBlength = sizeof(Dcb);
  GetCommState(FPort, &Dcb);
  Dcb.BaudRate = 9600;
  Dcb.ByteSize = 8;
  Dcb.Parity = NOPARITY;
  Dcb.StopBits = ONESTOPBIT;
  Dcb.fBinary = 1;
  Dcb.fOutX = Dcb.fInX = 0;
  SetCommState(FPort, &Dcb);
  PurgeComm(FPort, PURGE_RXCLEAR | PURGE_TXCLEAR);
}

TFarEnd::~TFarEnd() {
  if (IsOpen()) CloseHandle(FPort);
}

void TFarEnd::Send(const std::vector<uint8_t>& Bytes) {
  DWORD Written = 0;
  if (!WriteFile(FPort, Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written, nullptr) || Written != Bytes.size())
    throw std::runtime_error("the far end could not send");
}

std::vector<uint8_t> TFarEnd::Receive(size_t Count, std::chrono::milliseconds Timeout) {
  // Only the constant part of the total read timeout is set, so ReadFile returns once Count bytes
  // came or Timeout passed, whatever the gaps between bytes.
  COMMTIMEOUTS Limits{0, 0, static_cast<DWORD>(Timeout.count()), 0, 0};
  SetCommTimeouts(FPort, &Limits);
  std::vector<uint8_t> Bytes(Count);
  DWORD Read = 0;
  if (!ReadFile(FPort, Bytes.data(), static_cast<DWORD>(Count), &Read, nullptr)) Read = 0;
  Bytes.resize(Read);
  return Bytes;
}
