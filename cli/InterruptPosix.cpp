// Ctrl+C on a POSIX system: SIGINT, and SIGTERM and SIGHUP alike. The handler
// only counts and writes a byte down a pipe; a watch thread reads it and does
// the work a handler may not (looking at the ports, printing). Every way
// out that skips the destructors removes the ports' lock files first.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "DeviceLockFile.h"
#include "ExitStatus.h"
#include "Interrupt.h"

namespace {

constexpr char kStop = 's';
constexpr char kAtOnce = 'a';
constexpr char kQuit = 'q';

std::atomic<int> Interrupts{0};
std::atomic<int> FirstSignal{0};
std::string AtOnceText;
int WakeRead = -1;
int WakeWrite = -1;
std::atomic<bool> AtOnceWatched{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler reads them");

std::thread WatchThread;
std::function<void()> WatchStop;
std::function<void()> WatchAtOnce;

void Wake(char Why) { [[maybe_unused]] const ssize_t Written = ::write(WakeWrite, &Why, 1); }

// The kernel closes every port; the lock files beside them are ours to remove.
[[noreturn]] void EndAtOnce() {
  RemoveKeptLockFiles();
  ::_exit(ExitStatus::kInterrupted);
}

void OnInterrupt(int Signal) {
  // Only async-signal-safe calls here.
  int None = 0;
  FirstSignal.compare_exchange_strong(None, Signal);
  const int Count = Interrupts.fetch_add(1) + 1;
  if (Count == 1) return Wake(kStop);
  [[maybe_unused]] const ssize_t Written = ::write(STDERR_FILENO, AtOnceText.data(), AtOnceText.size());
  // The watch prints what the program has; a third Ctrl+C does not wait for it.
  if (Count == 2 && AtOnceWatched.load()) return Wake(kAtOnce);
  EndAtOnce();
}

void Watch() {
  for (;;) {
    char Why = 0;
    const ssize_t Read = ::read(WakeRead, &Why, 1);
    if (Read < 0 && errno == EINTR) continue;
    if (Read <= 0 || Why == kQuit) return;
    if (Why == kStop) {
      WatchStop();
    } else if (Why == kAtOnce) {
      WatchAtOnce();
      EndAtOnce();
    }
  }
}

}  // namespace

void InstallInterruptHandler(const std::string& AtOnce) {
  AtOnceText = AtOnce;
  int Pipe[2];
  if (::pipe2(Pipe, O_CLOEXEC) == 0) {
    WakeRead = Pipe[0];
    WakeWrite = Pipe[1];
    // A handler never blocks on a full pipe: a byte already waiting says it all.
    ::fcntl(WakeWrite, F_SETFL, O_NONBLOCK);
  }
  struct sigaction Action {};
  Action.sa_handler = OnInterrupt;
  sigemptyset(&Action.sa_mask);
  // Waits in the serial layer go on after the signal with their deadlines.
  Action.sa_flags = SA_RESTART;
  for (int Signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(Signal, &Action, nullptr);
}

bool InterruptRequested() { return Interrupts.load() > 0; }

std::string InterruptName() {
  switch (FirstSignal.load()) {
    case SIGINT: return "Ctrl+C";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return {};  // none yet
  }
}

TInterruptWatch::TInterruptWatch(std::function<void()> Stop, std::function<void()> AtOnce) {
  if (WakeRead < 0) return;  // no pipe: Ctrl+C is only looked at between commands
  WatchStop = std::move(Stop);
  WatchAtOnce = std::move(AtOnce);
  AtOnceWatched = static_cast<bool>(WatchAtOnce);
  // A Ctrl+C that came before has left its byte in the pipe.
  WatchThread = std::thread(Watch);
}

TInterruptWatch::~TInterruptWatch() {
  if (!WatchThread.joinable()) return;
  AtOnceWatched = false;
  Wake(kQuit);
  WatchThread.join();
  WatchStop = nullptr;
  WatchAtOnce = nullptr;
}
