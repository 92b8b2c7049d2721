/*
 * Sends the part of a schedule due at once on the caller's thread and the rest from a worker,
 * whose failure is kept as text until Finish reports it.
 */
#include "ScheduledSender.h"

#include <exception>

TLineTime TScheduledSender::Start(const std::vector<TTimedBytes>& Schedule) {
  Finish();
  const auto Begin = std::chrono::steady_clock::now();
  auto Later = Schedule.begin();
  // Stops at the first later entry, so a schedule must be in ascending order of At.
  for (; Later != Schedule.end() && Later->At <= milliseconds(0); ++Later) FSend(Later->Bytes);
  FThread = std::thread([this, Due = std::vector<TTimedBytes>(Later, Schedule.end()), Begin] {
    try {
      for (const TTimedBytes& Send : Due) {
        std::this_thread::sleep_until(Begin + Send.At);
        FSend(Send.Bytes);
      }
    } catch (const std::exception& Error) {
      FFailure = Error.what();
    }
  });
  return std::chrono::duration_cast<TLineTime>(Begin.time_since_epoch());
}

void TScheduledSender::Finish() {
  // The join comes first: only after it can FFailure be read without racing the worker.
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
