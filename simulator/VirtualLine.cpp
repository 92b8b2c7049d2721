#include "VirtualLine.h"

#include <algorithm>

#include "ReadDeadline.h"

namespace {

// The local date the line's wall clock starts from: 9 December 2025, 09:00,
// in days since 30 December 1899.
constexpr double kStartDate = 46000.375;
constexpr double kMillisecondsPerDay = 86'400'000.0;

// A port as another program may have left it, so that the settings a host
// writes are seen to be its own.
constexpr TLineSettings kInitialSettings{
    .BaudRate = 115200,
    .ByteSize = 7,
    .Parity = 2,
    .StopBits = 2,
    .Flags = TLineFlag::DtrOn | TLineFlag::RtsOn | TLineFlag::CtsOutputFlow | TLineFlag::XonXoffInput,
};

// The line shares the read deadlines of the machine's serial service, on a
// steady clock that starts when the line is made.
TSteadyTime AsSteady(TVirtualTime Time) { return TSteadyTime{} + Time; }
TVirtualTime AsVirtual(TSteadyTime Time) { return std::chrono::duration_cast<TVirtualTime>(Time.time_since_epoch()); }

}  // namespace

TVirtualLine::TVirtualLine(TLinePeer* Peer) : FPeer(Peer), FSettings(kInitialSettings) {}

void TVirtualLine::Attach(TLinePeer* Peer) { FPeer = Peer; }

void TVirtualLine::Deliver(std::span<const uint8_t> Bytes, TVirtualTime At) {
  At = std::max(At, FNow);
  // Bytes of a later delivery that arrive earlier go before the waiting ones.
  auto Place = std::upper_bound(FInput.begin(), FInput.end(), At,
                                [](TVirtualTime Time, const TArrival& Arrival) { return Time < Arrival.At; });
  for (const uint8_t Byte : Bytes) Place = std::next(FInput.insert(Place, TArrival{At, Byte}));
}

TVirtualTime TVirtualLine::Elapsed() const { return FNow; }

void TVirtualLine::Advance(TVirtualTime By) { FNow += std::max(By, TVirtualTime{0}); }

void TVirtualLine::ShiftWallClock(TVirtualTime By) { ShiftWallClockAt(FNow, By); }

void TVirtualLine::ShiftWallClockAt(TVirtualTime At, TVirtualTime By) { FWallShifts.push_back({At, By}); }

void TVirtualLine::FailNext(TLineOperation Op, int Times) { FFailures[static_cast<size_t>(Op)] = Times; }

void TVirtualLine::ShortWriteNext(uint32_t Count) { FShortWrite = Count; }

void TVirtualLine::HangUpAt(TVirtualTime At) { FHangUp = std::max(At, FNow); }

bool TVirtualLine::HungUp() const { return FHangUp && FNow >= *FHangUp; }

const std::vector<TVirtualLine::TWrite>& TVirtualLine::Writes() const { return FWrites; }
const std::vector<TVirtualLine::TRead>& TVirtualLine::Reads() const { return FReads; }
const std::string& TVirtualLine::OpenedName() const { return FOpenedName; }
uint32_t TVirtualLine::InputQueueSize() const { return FInputQueueSize; }
uint32_t TVirtualLine::OutputQueueSize() const { return FOutputQueueSize; }
int TVirtualLine::Purges() const { return FPurges; }
bool TVirtualLine::IsOpen() const { return FOpen; }
const TLineSettings& TVirtualLine::LineSettings() const { return FSettings; }
const TTimeouts& TVirtualLine::Timeouts() const { return FTimeouts; }
size_t TVirtualLine::Pending() const { return FInput.size(); }

double TVirtualLine::Now() {
  TVirtualTime Wall = FNow;
  for (const TWallShift& Shift : FWallShifts)
    if (Shift.At <= FNow) Wall += Shift.By;
  const auto Milliseconds = std::chrono::floor<std::chrono::milliseconds>(Wall).count();
  return kStartDate + static_cast<double>(Milliseconds) / kMillisecondsPerDay;
}

TSerialService::THandle TVirtualLine::Open(const std::string& DeviceName) {
  if (TakeFailure(TLineOperation::Open) || FOpen) return kInvalidHandle;
  FOpen = true;
  FHandle = ++FLastHandle;
  FOpenedName = DeviceName;
  return FHandle;
}

bool TVirtualLine::SetupQueues(THandle Handle, uint32_t InputSize, uint32_t OutputSize) {
  if (!Serves(Handle, TLineOperation::SetupQueues)) return false;
  FInputQueueSize = InputSize;
  FOutputQueueSize = OutputSize;
  return true;
}

bool TVirtualLine::GetLineSettings(THandle Handle, TLineSettings& Settings) {
  if (!Serves(Handle, TLineOperation::GetLineSettings)) return false;
  Settings = FSettings;
  return true;
}

bool TVirtualLine::SetLineSettings(THandle Handle, const TLineSettings& Settings) {
  if (!Serves(Handle, TLineOperation::SetLineSettings)) return false;
  FSettings = Settings;
  return true;
}

bool TVirtualLine::SetTimeouts(THandle Handle, const TTimeouts& Timeouts) {
  if (!Serves(Handle, TLineOperation::SetTimeouts)) return false;
  FTimeouts = Timeouts;
  return true;
}

bool TVirtualLine::ClearErrors(THandle Handle, uint32_t& WaitingInput) {
  WaitingInput = 0;
  if (!Serves(Handle, TLineOperation::ClearErrors)) return false;
  WaitingInput = static_cast<uint32_t>(ArrivedCount());
  return true;
}

bool TVirtualLine::Purge(THandle Handle) {
  if (!Serves(Handle, TLineOperation::Purge)) return false;
  // Bytes still on their way are not in the queue yet.
  FInput.erase(FInput.begin(), FInput.begin() + static_cast<std::ptrdiff_t>(ArrivedCount()));
  ++FPurges;
  return true;
}

bool TVirtualLine::Write(THandle Handle, const uint8_t* Data, uint32_t Count, uint32_t& Written) {
  Written = 0;
  if (!Serves(Handle, TLineOperation::Write)) return false;
  Written = std::min(Count, FShortWrite.value_or(Count));
  FShortWrite.reset();
  if (Written == 0) return true;
  FWrites.push_back({FNow, std::vector<uint8_t>(Data, Data + Written)});
  if (FPeer) FPeer->HostWrote(*this, FWrites.back().Bytes, FNow);
  return true;
}

// A read of Count bytes takes the bytes as they arrive until it has Count of
// them or the deadline of the port's time-outs passes; bytes that waited
// before it began count as arrived when it began.
bool TVirtualLine::Read(THandle Handle, uint8_t* Buffer, uint32_t Count, uint32_t& Read) {
  Read = 0;
  const TVirtualTime Began = FNow;
  const auto FailAfterTotal = [&] {
    // A read that begins on a gone device: like the machine's ports, it
    // reports so only once its total time-out has run out, so that a caller
    // reading in a loop keeps its timing.
    const auto Total = ReadDeadline(FTimeouts, Count, AsSteady(Began), std::nullopt);
    if (FOpen && Handle == FHandle && Total) FNow = AsVirtual(*Total);
    return false;
  };
  if (!Serves(Handle, TLineOperation::Read)) return FailAfterTotal();
  std::optional<TVirtualTime> LastByte;
  TVirtualTime Ended = Began;
  while (Read < Count) {
    auto Deadline =
        ReadDeadline(FTimeouts, Count, AsSteady(Began), LastByte ? std::optional(AsSteady(*LastByte)) : std::nullopt);
    const bool ArrivesInTime = !FInput.empty() && (!Deadline || FInput.front().At <= AsVirtual(*Deadline));
    const bool HangsUpFirst =
        FHangUp && (!ArrivesInTime || *FHangUp < FInput.front().At) && (!Deadline || *FHangUp <= AsVirtual(*Deadline));
    if (HangsUpFirst) {
      // The read sees the hang-up as it comes and ends then: bytes that
      // came before are delivered, and with none it fails.
      FNow = std::max(Began, *FHangUp);
      if (Read == 0) return false;
      FReads.push_back({Began, FNow, Count, std::vector<uint8_t>(Buffer, Buffer + Read)});
      return true;
    }
    if (!ArrivesInTime) {
      // Without a deadline a real read would wait for ever; this line has
      // nothing more to give, so it returns what it has.
      if (Deadline) Ended = AsVirtual(*Deadline);
      break;
    }
    LastByte = std::max(Began, FInput.front().At);
    Ended = *LastByte;
    Buffer[Read++] = FInput.front().Byte;
    FInput.pop_front();
  }
  FNow = Ended;
  FReads.push_back({Began, Ended, Count, std::vector<uint8_t>(Buffer, Buffer + Read)});
  return true;
}

bool TVirtualLine::DeviceGone(THandle Handle) { return FOpen && Handle == FHandle && HungUp(); }

void TVirtualLine::Close(THandle Handle) {
  if (FOpen && Handle == FHandle) {
    FOpen = false;
    FHandle = kInvalidHandle;
  }
}

bool TVirtualLine::Serves(THandle Handle, TLineOperation Op) {
  if (TakeFailure(Op) || HungUp()) return false;
  return FOpen && Handle == FHandle;
}

bool TVirtualLine::TakeFailure(TLineOperation Op) {
  int& Failures = FFailures[static_cast<size_t>(Op)];
  if (Failures == 0) return false;
  --Failures;
  return true;
}

size_t TVirtualLine::ArrivedCount() const {
  return static_cast<size_t>(
      std::find_if(FInput.begin(), FInput.end(), [this](const TArrival& Arrival) { return Arrival.At > FNow; }) -
      FInput.begin());
}
