// Opening, configuring and closing the port, the single control byte and the
// raw read of whatever waits on the line.
#include <stdexcept>

#include "Dispenser.h"
#include "ExchangeLimits.h"

namespace {

constexpr uint32_t kQueueSize = 256;
constexpr uint32_t kBaudRate = 9600;
using ExchangeLimit::kPortTimeouts;

[[noreturn]] void Fail(const char* Text) { throw std::runtime_error(Text); }

}  // namespace

bool TDispenser::OpenPort() {
  ReportStep(TDriverStep::OpeningPort);
  FOpenFailure = {};
  try {
    if (FPortNumber == 0) {
      FOpenFailure.Step = TOpenFailure::TStep::NoPortNumber;
      Fail("Не задан номер COM порта");
    }
    // A handle held from an earlier open would keep this very port busy.
    ClosePort();
    FStopRequested = false;
    FHandle = FService.Open("Com" + std::to_string(FPortNumber) + ":");
    if (FHandle == TSerialService::kInvalidHandle) {
      FOpenFailure = {TOpenFailure::TStep::Open, FService.LastOpenError()};
      Fail("Не удалось открыть COM порт");
    }
    FOpenFailure.Step = TOpenFailure::TStep::SetUp;  // until the line is set up
    try {
      if (!FService.SetupQueues(FHandle, kQueueSize, kQueueSize)) Fail("Не удалось задать буфер COM порта");
      TLineSettings settings;
      if (!FService.GetLineSettings(FHandle, settings)) Fail("Не удалось прочитать параметры COM порта");
      settings.BaudRate = kBaudRate;
      settings.ByteSize = 8;
      settings.Parity = 0;
      settings.StopBits = 0;
      settings.Flags = TLineFlag::Binary;
      if (!FService.SetLineSettings(FHandle, settings)) Fail("Не удалось установить параметры COM порта");
      if (!FService.SetTimeouts(FHandle, kPortTimeouts)) Fail("Не удалось установить таймауты COM порта");
    } catch (...) {
      // A port that could not be configured is of no use; let it go at once.
      ClosePort();
      throw;
    }
    FOpened = true;
    FOpenFailure = {};
    return true;
  } catch (const std::exception& error) {
    FOpened = false;
    Notify(MessageCode::kOpenFailed, error.what());
    return false;
  }
}

void TDispenser::ClosePort() {
  if (FHandle != TSerialService::kInvalidHandle) FService.Close(FHandle);
  FHandle = TSerialService::kInvalidHandle;
  FOpened = false;
}

void TDispenser::SendControl(uint8_t Value) {
  DiscardWaitingInput();
  WriteAll(&Value, 1);
}

void TDispenser::ReadPort() {
  ReportStep(TDriverStep::ReadingPort);
  ClearPortErrors();
  ClearResponse();
  const uint32_t count = ReadInto(FResponse.data(), FResponse.size());
  FHexDump = HexDump(FResponse.data(), count);
  Notify(MessageCode::kRawRead, FHexDump);
}

void TDispenser::DiscardWaitingInput() {
  uint32_t waiting = 0;
  const bool cleared = FService.ClearErrors(FHandle, waiting);
  // Without the count nothing tells whether stale bytes wait: purge anyway.
  if ((!cleared || waiting > 0) && !FService.Purge(FHandle)) Fail("Не удалось очистить порт");
}

void TDispenser::WriteAll(const uint8_t* Bytes, uint32_t Count) {
  uint32_t written = 0;
  if (!FService.Write(FHandle, Bytes, Count, written)) Fail("Не удалось записать команду в порт");
  if (written != Count) Fail("Не удалось записать команду в порт до конца");
}

void TDispenser::ClearPortErrors() {
  uint32_t waiting = 0;
  if (!FService.ClearErrors(FHandle, waiting)) Fail("Не удалось сбросить ошибки COM порта");
}

uint32_t TDispenser::ReadInto(uint8_t* Buffer, uint32_t Count) {
  uint32_t read = 0;
  if (!FService.Read(FHandle, Buffer, Count, read)) Fail("Не удалось прочитать ответ из порта");
  return read;
}

uint32_t TDispenser::ReadReplyBytes(uint32_t Total, uint32_t Count) {
  uint32_t read = 0;
  const bool ok = FService.Read(FHandle, FResponse.data() + Total, Count, read);
  if (ok && read == Count) return read;
  // A read that failed or came short may be the device's silence, and the
  // caller's deadline goes on; from a port that has hung up nothing will
  // ever come. What came before is shown as a reply cut short by the
  // time-out is, before the failure.
  if (!FService.DeviceGone(FHandle)) return read;
  if (Total + read > 0) {
    FHexDump = HexDump(FResponse.data(), Total + read);
    Notify(MessageCode::kReplyBytes, FHexDump);
  }
  Fail("Не удалось прочитать ответ из порта");
}

bool TDispenser::DeviceGone() { return FHandle != TSerialService::kInvalidHandle && FService.DeviceGone(FHandle); }

void TDispenser::RequestStop() { FStopRequested = true; }

bool TDispenser::StopRequested() const { return FStopRequested; }
