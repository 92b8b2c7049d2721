#pragma once
// An in-memory serial line in virtual time. Its host side is the serial
// service and the clock of a TDispenser; its device side is a TLinePeer (a
// scripted test device, or the virtual dispenser). Time moves only inside the
// host's reads, which follow the read time-outs exactly, and through Advance:
// a three-minute exchange runs in microseconds of real time.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Clock.h"
#include "SerialService.h"

using TVirtualTime = std::chrono::microseconds;  // since the line was made

class TVirtualLine;

// The device end of a virtual line.
class TLinePeer {
 public:
  virtual ~TLinePeer() = default;
  // The host wrote Bytes at virtual time At. The peer answers through
  // Line.Deliver, at At or later; it may schedule any number of bursts.
  virtual void HostWrote(TVirtualLine& Line, std::span<const uint8_t> Bytes, TVirtualTime At) = 0;
};

// Host-side operations, for fault injection.
enum class TLineOperation {
  Open,
  SetupQueues,
  GetLineSettings,
  SetLineSettings,
  SetTimeouts,
  ClearErrors,
  Purge,
  Write,
  Read,
};
constexpr size_t kLineOperationCount = static_cast<size_t>(TLineOperation::Read) + 1;

class TVirtualLine final : public TSerialService, public TClock {
 public:
  explicit TVirtualLine(TLinePeer* Peer = nullptr);

  void Attach(TLinePeer* Peer);

  // Device side: Bytes reach the host's input queue at At (never before the
  // present virtual time).
  void Deliver(std::span<const uint8_t> Bytes, TVirtualTime At);
  // The present virtual time.
  TVirtualTime Elapsed() const;
  // Lets time pass outside any read (between commands, say).
  void Advance(TVirtualTime By);
  // Moves the wall clock that Now() reads, as an operator setting the clock.
  void ShiftWallClock(TVirtualTime By);
  // The same, done when the virtual time reaches At (in the middle of a read,
  // say).
  void ShiftWallClockAt(TVirtualTime At, TVirtualTime By);

  // The device end hangs up when the virtual time reaches At (now, when At
  // has passed): from then on every operation on the open port fails and
  // DeviceGone says so. A read that is under way when it comes ends then,
  // delivering the bytes it already has.
  void HangUpAt(TVirtualTime At);

  // Host-side faults: the next Times calls of Op fail.
  void FailNext(TLineOperation Op, int Times = 1);
  // The next write hands over only Count bytes and succeeds.
  void ShortWriteNext(uint32_t Count);

  // What the host did, for assertions.
  struct TWrite {
    TVirtualTime At;
    std::vector<uint8_t> Bytes;
  };
  const std::vector<TWrite>& Writes() const;
  struct TRead {
    TVirtualTime Began;
    TVirtualTime Ended;
    uint32_t Asked;
    std::vector<uint8_t> Bytes;
  };
  const std::vector<TRead>& Reads() const;
  const std::string& OpenedName() const;
  uint32_t InputQueueSize() const;
  uint32_t OutputQueueSize() const;
  // How many purges the host made.
  int Purges() const;
  bool IsOpen() const;
  const TLineSettings& LineSettings() const;
  const TTimeouts& Timeouts() const;
  // Bytes delivered but not yet read, whether they have arrived or not.
  size_t Pending() const;

  // TClock: a fixed local date plus the virtual time, to the millisecond.
  double Now() override;

  // TSerialService, host side.
  THandle Open(const std::string& DeviceName) override;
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
  struct TArrival {
    TVirtualTime At;
    uint8_t Byte;
  };
  struct TWallShift {
    TVirtualTime At;
    TVirtualTime By;
  };

  // True when Handle is the open port and no failure is injected for Op.
  bool Serves(THandle Handle, TLineOperation Op);
  bool TakeFailure(TLineOperation Op);
  bool HungUp() const;
  size_t ArrivedCount() const;

  TLinePeer* FPeer;
  TVirtualTime FNow{0};
  std::vector<TWallShift> FWallShifts;
  // Delivered bytes not yet read, in order of arrival.
  std::deque<TArrival> FInput;

  bool FOpen = false;
  THandle FHandle = kInvalidHandle;
  THandle FLastHandle = 2;
  std::string FOpenedName;
  uint32_t FInputQueueSize = 0;
  uint32_t FOutputQueueSize = 0;
  TLineSettings FSettings;
  TTimeouts FTimeouts;

  std::array<int, kLineOperationCount> FFailures{};
  std::optional<uint32_t> FShortWrite;
  std::optional<TVirtualTime> FHangUp;
  std::vector<TWrite> FWrites;
  std::vector<TRead> FReads;
  int FPurges = 0;
};
