#pragma once
// The peer's sends on a schedule in real time, from a thread of its own, so
// that the test can read while the bytes come. Each send happens at its
// moment after the schedule began, however late the ones before it were.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SerialContract.h"

class TScheduledSender {
 public:
  using TSend = std::function<void(const std::vector<uint8_t>&)>;

  explicit TScheduledSender(TSend Send) : FSend(std::move(Send)) {}
  ~TScheduledSender() { Join(); }
  TScheduledSender(const TScheduledSender&) = delete;
  TScheduledSender& operator=(const TScheduledSender&) = delete;

  // Starts the schedule now and tells when now was; one that is still
  // running is finished first. What is due at once is sent before this
  // returns, so no thread's start can hold it back.
  TLineTime Start(const std::vector<TTimedBytes>& Schedule);
  // Waits for the schedule's end; a send that failed fails the test.
  void Finish();

 private:
  void Join();

  TSend FSend;
  std::thread FThread;
  std::string FFailure;
};

// The steady clock as a line's clock.
TLineTime SteadyNow();
