// Ctrl+C on a POSIX system: SIGINT, and SIGTERM and SIGHUP alike.
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "ExitStatus.h"
#include "Interrupt.h"

namespace {

std::atomic<int> Interrupts{0};
std::string AtOnceText;

void OnInterrupt(int) {
  if (Interrupts.fetch_add(1) == 0) return;
  // Only async-signal-safe calls here: the kernel closes every port.
  [[maybe_unused]] const ssize_t Written = ::write(STDERR_FILENO, AtOnceText.data(), AtOnceText.size());
  ::_exit(ExitStatus::kInterrupted);
}

}  // namespace

void InstallInterruptHandler(const std::string& AtOnce) {
  AtOnceText = AtOnce;
  struct sigaction Action {};
  Action.sa_handler = OnInterrupt;
  sigemptyset(&Action.sa_mask);
  // Waits in the serial layer go on after the signal with their deadlines.
  Action.sa_flags = SA_RESTART;
  for (int Signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(Signal, &Action, nullptr);
}

bool InterruptRequested() { return Interrupts.load() > 0; }
