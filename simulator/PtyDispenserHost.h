#pragma once
// The virtual dispenser on a pseudo-terminal, in real time. The host side
// (the driver, or the console) opens the slave by its /dev/pts name; this
// class works the master on a thread of its own, feeding what the host writes
// to the device model and writing each of the device's bytes at its time.
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FileDescriptor.h"
#include "HostSessions.h"
#include "VirtualDispenser.h"
#include "WireTrace.h"

class TPtyDispenserHost {
 public:
  using TTraceSink = std::function<void(const std::string& Line)>;

  // Makes the pseudo-terminal (raw mode) and starts serving it. Trace, when
  // set, gets one line per burst in either direction, from the host's thread
  // but never while it holds the device: it must hand the line on without
  // blocking, or the device's answers wait for it.
  // Throws std::system_error when no pseudo-terminal can be made.
  explicit TPtyDispenserHost(const TVirtualDispenserConfig& Config = {}, TTraceSink Trace = {});
  ~TPtyDispenserHost();
  TPtyDispenserHost(const TPtyDispenserHost&) = delete;
  TPtyDispenserHost& operator=(const TPtyDispenserHost&) = delete;

  // The device the host side opens, e.g. /dev/pts/5.
  const std::string& SlavePath() const { return FSlavePath; }

  // Ends the thread and closes the pseudo-terminal: to the host side the
  // device is gone. Called by the destructor; more calls do nothing.
  void Stop();

  void Inject(const TFault& Fault);
  // Noise from the device, as soon as the line is free.
  void SendUnprompted(std::vector<uint8_t> Bytes);
  // Runs Action on the device model under the host's lock.
  void WithDevice(const std::function<void(TVirtualDispenser&)>& Action);

  // Waits until no reply waits for the host's answer and every scheduled
  // byte has been written; false when Timeout passed first.
  bool WaitUntilIdle(std::chrono::milliseconds Timeout);
  // Waits until Sessions hosts in all have opened the port, and none has it
  // open any more: by then the last one's exclusive flag is cleared and the
  // line is quiet for the next. False when Timeout passed first.
  bool WaitUntilHostsGone(uint64_t Sessions, std::chrono::milliseconds Timeout);
  // Both directions since a mark that WireMark gave, from the window of the
  // latest events (TWireWindow); throws when they have left it.
  std::vector<TWireEvent> Wire(uint64_t Since = 0) const;
  uint64_t WireMark() const;
  // The line settings the host side gave the slave.
  termios SlaveSettings() const;

 private:
  struct TPending {
    TWireBurst Burst;
    size_t Next = 0;     // first byte not yet written
    TWireTime Began{0};  // when its first byte was written
  };

  // Bytes the device has not yet put on the wire: at most this much is held
  // for a host that does not read, the rest is lost as on a line whose
  // receiver is full.
  static constexpr size_t kMaxPendingBursts = 1024;
  static constexpr size_t kMaxPendingBytes = 64 * 1024;

  void Run();
  // A host opened or closed the port.
  void TakeHostSessions();
  TWireTime Now() const;
  // Reads one chunk of the host's bytes, no more than the line could have
  // carried by shortly after now.
  void ReadHost(size_t Room);
  // Writes the bytes that are due; returns false when the pty is full.
  bool WriteDue();
  // Queues the device's bursts, within the bounds above.
  void Schedule(std::vector<TWireBurst> Bursts);
  void PopPending();
  void Record(TWireEvent Event);
  // Hands the trace lines recorded so far to the sink, outside the lock.
  void PassOnTrace();
  void Wake();
  bool IdleLocked() const { return FDevice.Idle() && FPending.empty(); }

  TFileDescriptor FMaster;
  // Kept open so that the master never sees a hang-up while no host has the
  // port open (poll would report it without end).
  TFileDescriptor FSlaveHold;
  TFileDescriptor FWake;  // eventfd: stop, or new bytes to schedule
  std::string FSlavePath;
  std::optional<THostSessions> FHosts;  // the host thread's alone
  TTraceSink FTrace;
  std::chrono::steady_clock::time_point FStart;

  mutable std::mutex FMutex;
  std::condition_variable FChanged;  // idle, hosts, or stopping
  TVirtualDispenser FDevice;
  std::deque<TPending> FPending;
  size_t FPendingBytes = 0;
  TWireWindow FWire;
  std::vector<TWireEvent> FUntraced;  // recorded, not yet handed to FTrace
  bool FStopping = false;
  int FHostsOpen = 0;  // FHosts' figures, for WaitUntilHostsGone
  uint64_t FHostsOpened = 0;
  std::thread FThread;
};
