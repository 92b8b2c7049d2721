#include "ScheduledSender.h"

#include <exception>

void TScheduledSender::Start(const std::vector<TTimedBytes>& Schedule) {
  Finish();
  const auto Begin = std::chrono::steady_clock::now();
  FThread = std::thread([this, Schedule, Begin] {
    try {
      for (const TTimedBytes& Send : Schedule) {
        std::this_thread::sleep_until(Begin + Send.At);
        FSend(Send.Bytes);
      }
    } catch (const std::exception& Error) {
      FFailure = Error.what();
    }
  });
}

void TScheduledSender::Finish() {
  Join();
  if (!FFailure.empty()) ADD_FAILURE() << "the peer could not send: " << FFailure;
  FFailure.clear();
}

void TScheduledSender::Join() {
  if (FThread.joinable()) FThread.join();
}

TLineTime SteadyNow() {
  return std::chrono::duration_cast<TLineTime>(std::chrono::steady_clock::now().time_since_epoch());
}
