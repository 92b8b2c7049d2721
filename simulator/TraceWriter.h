#pragma once
// Writes kesmar-sim's output lines (its trace, its announcement) to a file
// descriptor on a thread of its own, so that a reader that stops reading
// (a pipe into a pager left alone, a terminal held by Ctrl+S) never holds up
// the device. Lines wait in a bounded queue; when the reader lags so far that
// the queue is full, new lines are dropped, and once the reader catches up a
// line says how many.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TTraceWriter {
 public:
  static constexpr size_t kMaxQueuedBytes = 1024 * 1024;

  // Gone is called once, from the writer's thread, when the reader has gone
  // away (the descriptor reports a broken pipe).
  explicit TTraceWriter(int Descriptor, std::function<void()> Gone = {});
  ~TTraceWriter();  // Stop()
  TTraceWriter(const TTraceWriter&) = delete;
  TTraceWriter& operator=(const TTraceWriter&) = delete;

  // Queues one line (without its newline); never blocks.
  void Post(std::string Line);
  // Writes what is queued for at most Grace, then gives up on the rest, even
  // when a write is blocked, and ends the thread. More calls do nothing.
  void Stop(std::chrono::milliseconds Grace = std::chrono::milliseconds(200));

  // The note written after Dropped lines were dropped.
  static std::string DroppedLine(size_t Dropped);

 private:
  void Run();
  void Queue(std::string Text);  // under FMutex
  // Writes Text in full; false when the writer gave up or the reader went away.
  bool WriteAll(const std::string& Text);

  int FDescriptor;
  std::function<void()> FGone;
  std::mutex FMutex;
  std::condition_variable FWork;      // a line queued, or Stop
  std::condition_variable FFinished;  // the thread is done
  std::deque<std::string> FQueue;
  size_t FQueuedBytes = 0;
  size_t FDropped = 0;
  bool FStopping = false;
  bool FDone = false;
  std::atomic<bool> FAbandon{false};
  std::thread FThread;
};
