#include "TraceWriter.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Sent to the writer's thread to interrupt a write that blocks, once Stop
// has given up on it. Its handler does nothing: the point is the EINTR.
constexpr int kInterrupt = SIGUSR1;

void InstallInterrupt() {
  struct sigaction Action {};
  Action.sa_handler = [](int) {};
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = 0;  // no SA_RESTART: the blocked write must return
  ::sigaction(kInterrupt, &Action, nullptr);
}

}  // namespace

TTraceWriter::TTraceWriter(int Descriptor, std::function<void()> Gone)
    : FDescriptor(Descriptor), FGone(std::move(Gone)) {
  InstallInterrupt();
  FThread = std::thread([this] { Run(); });
}

TTraceWriter::~TTraceWriter() { Stop(); }

std::string TTraceWriter::DroppedLine(size_t Dropped) {
  return "kesmar-sim: " + std::to_string(Dropped) + " trace lines dropped: the reader fell behind";
}

void TTraceWriter::Post(std::string Line) {
  Line += '\n';
  {
    std::lock_guard Lock(FMutex);
    if (FStopping || FDone) return;
    if (FQueuedBytes + Line.size() > kMaxQueuedBytes) {
      ++FDropped;
      return;
    }
    // The note goes where the lines are missing.
    if (FDropped > 0) Queue(DroppedLine(std::exchange(FDropped, 0)) + '\n');
    Queue(std::move(Line));
  }
  FWork.notify_one();
}

void TTraceWriter::Queue(std::string Text) {
  FQueuedBytes += Text.size();
  FQueue.push_back(std::move(Text));
}

void TTraceWriter::Stop(std::chrono::milliseconds Grace) {
  std::unique_lock Lock(FMutex);
  FStopping = true;
  FWork.notify_one();
  if (!FThread.joinable()) return;
  if (!FFinished.wait_for(Lock, Grace, [this] { return FDone; })) {
    FAbandon = true;
    // The signal may come just before the write begins: repeat until it ends.
    while (!FFinished.wait_for(Lock, std::chrono::milliseconds(10), [this] { return FDone; }))
      ::pthread_kill(FThread.native_handle(), kInterrupt);
  }
  Lock.unlock();
  FThread.join();
}

void TTraceWriter::Run() {
  std::unique_lock Lock(FMutex);
  for (;;) {
    FWork.wait(Lock, [this] { return FStopping || !FQueue.empty(); });
    // Stopping with all written: last, the lines dropped since the last one.
    if (FQueue.empty() && FDropped > 0) Queue(DroppedLine(std::exchange(FDropped, 0)) + '\n');
    if (FQueue.empty()) break;
    std::string Text = std::move(FQueue.front());
    FQueuedBytes -= Text.size();
    FQueue.pop_front();
    Lock.unlock();
    const bool Written = WriteAll(Text);
    Lock.lock();
    if (!Written || FAbandon) break;
  }
  FQueue.clear();
  FDone = true;
  FFinished.notify_all();
}

bool TTraceWriter::WriteAll(const std::string& Text) {
  for (size_t Done = 0; Done < Text.size();) {
    if (FAbandon) return false;
    const ssize_t Count = ::write(FDescriptor, Text.data() + Done, Text.size() - Done);
    if (Count > 0) {
      Done += static_cast<size_t>(Count);
      continue;
    }
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0 && errno == EPIPE && FGone) FGone();
    return false;
  }
  return true;
}
