#pragma once
// A one-port run's wait for the dispenser's reply, told on a terminal: one
// line on standard error ("COM2 status: waiting for the reply, attempt 1 of
// 3, 45 s left"), counted down each second and wiped before anything else
// is written, so that the log lines and messages stand as they would
// without it. A reply may take three attempts of 61 s each.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "Dispenser.h"

class TWaitLine {
 public:
  TWaitLine(std::ostream& Err, std::string Port);
  ~TWaitLine();
  TWaitLine(const TWaitLine&) = delete;
  TWaitLine& operator=(const TWaitLine&) = delete;

  // The step Command has come to: a reply attempt is shown and counted
  // down, any other step wipes the line.
  void Follow(const std::string& Command, const TWaitReport& Report);
  // Wipes the line, before a log line, a message or the end of a command.
  void Clear();

 private:
  void Draw();  // these two with FMutex held
  void Wipe();
  void CountDown();

  std::ostream& FErr;
  const std::string FPort;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::optional<TWaitReport> FWait;
  std::string FCommand;
  std::chrono::steady_clock::time_point FSince;  // when FWait came
  size_t FShown = 0;                             // columns the line takes on the terminal
  bool FEnding = false;
  std::thread FTicker;  // last: it starts once the rest is ready
};
