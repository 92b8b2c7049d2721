#pragma once
// What one port of a burn-in has done so far. The port's thread adds to it;
// the progress line and the summary read it from another thread.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CommandRecord.h"
#include "Quantile.h"

// The state of a port for its progress line.
struct TPortProgress {
  unsigned Port = 0;
  // Stopping: the whole run is ending and this port has not finished yet.
  enum class TState { Starting, Running, NotOpened, Gone, Stopping, Done } State = TState::Starting;
  uint64_t Cycle = 0;  // the cycle that runs (or ran last)
  uint64_t CyclesDone = 0;
  uint64_t Succeeded = 0;
  uint64_t Failed = 0;
  std::string Step;  // what the port does now; while Gone, since when
};

struct TCauseCount {
  int32_t Code = 0;
  std::string Text;
  uint64_t Count = 0;
};

// The port's line of the summary.
struct TPortSummary {
  unsigned Port = 0;
  bool Opened = false;
  std::string NotOpenedReason;
  std::string Journal;
  std::string JournalStopped;  // why the journal stopped; empty while it is written
  uint64_t CyclesDone = 0;
  uint64_t Commands = 0;
  uint64_t Succeeded = 0;
  std::map<TOutcome, uint64_t> Failed;  // by kind; kinds with none are absent
  std::vector<TCauseCount> Causes;      // by code
  long NotesAsked = 0;
  long Dispensed = 0;
  long Rejected = 0;
  uint64_t MeaninglessReplies = 0;  // accepted replies whose figures mean nothing, left out of the counts
  uint64_t Outages = 0;             // times the port was without its device, from the start or gone later
  double SecondsLost = 0;           // the time those lasted
  uint64_t FailedOpens = 0;         // looks for the device that did not find it
  double MedianMs = 0;
  double P99Ms = 0;

  // Opened, yet no command came to an end before the run did (each was cut
  // short, by the end of --duration or Ctrl+C): the port passed nothing.
  bool CutShort() const { return Opened && Commands == 0; }
};

class TPortTally {
 public:
  explicit TPortTally(unsigned Port);

  void Opened();
  // The first open failed: the port is without its device from the start.
  void NotOpened(const std::string& Reason);
  // The device went away from the open port; Since tells when, for the progress line.
  void DeviceGone(const std::string& Since);
  void OpenFailed();
  // The time a port was without its device, found again or not.
  void OutageOver(std::chrono::steady_clock::duration Lost);
  void CycleStarted(uint64_t Cycle);
  void CycleDone();
  void Step(const std::string& Text);
  void Add(const TCommandRecord& Record);
  void Finished();
  void SetJournal(const std::string& Path);
  void JournalStopped(const std::string& Why);

  TPortProgress Progress() const;
  TPortSummary Summary() const;

 private:
  mutable std::mutex FLock;
  TPortProgress FProgress;
  TPortSummary FSummary;
  std::map<int32_t, TCauseCount> FCauses;
  TTimeQuantiles FTimes;  // the commands' times, for the median and the 99th percentile
};
