#pragma once
// The dispenser of a recorded session on a pseudo-terminal, in real time:
// the host's bytes go to the replay device as they come, and its answers
// out at their times, on a thread of its own.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FileDescriptor.h"
#include "ReplayDevice.h"

class TReplayHost {
 public:
  using TNoteSink = std::function<void(const std::string& Note)>;

  // Makes the pseudo-terminal and starts serving it. Notes gets what the
  // device finds, from the host's thread, and must not block; Stopped is
  // called once, from there too, when a strict replay stops.
  // Throws std::system_error when no pseudo-terminal can be made.
  TReplayHost(TReplayDevice Device, TNoteSink Notes, std::function<void()> Stopped);
  ~TReplayHost();
  TReplayHost(const TReplayHost&) = delete;
  TReplayHost& operator=(const TReplayHost&) = delete;

  const std::string& SlavePath() const { return FSlavePath; }
  size_t Differences() const { return FDifferences; }

 private:
  void Run();
  void TakeHostBytes();
  void WriteDue();
  TWireTime Now() const;

  std::string FSlavePath;
  TFileDescriptor FMaster;
  TFileDescriptor FSlaveHold;
  TFileDescriptor FWake;  // eventfd: stop
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
  TReplayDevice FDevice;  // the host thread's alone
  TNoteSink FNotes;
  std::function<void()> FStopped;
  std::multimap<TWireTime, std::vector<uint8_t>> FDue;  // the answers not yet written, by their time
  std::atomic<size_t> FDifferences{0};
  std::thread FThread;
};
