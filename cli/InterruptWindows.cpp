// Ctrl+C on Windows: the console's Ctrl+C and Ctrl+Break. The system calls
// the handler on a thread of its own, so it may call the watch itself.
#include <windows.h>

#include <atomic>
#include <mutex>

#include "ExitStatus.h"
#include "Interrupt.h"

namespace {

std::atomic<int> Interrupts{0};
std::atomic<DWORD> FirstEvent{CTRL_C_EVENT};
std::string AtOnceText;
std::mutex WatchLock;  // the watch's calls against its end
std::function<void()> WatchStop;
std::function<void()> WatchAtOnce;

BOOL WINAPI OnConsoleEvent(DWORD Event) {
  if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT) return FALSE;  // closing: the system's default
  const int Count = Interrupts.fetch_add(1) + 1;
  if (Count == 1) {
    FirstEvent = Event;
    std::lock_guard Lock(WatchLock);
    if (WatchStop) WatchStop();
    return TRUE;
  }
  DWORD Written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), AtOnceText.data(), static_cast<DWORD>(AtOnceText.size()), &Written,
            nullptr);
  // A third Ctrl+C does not wait for the printing.
  if (Count == 2) {
    std::lock_guard Lock(WatchLock);
    if (WatchAtOnce) WatchAtOnce();
  }
  // No clean-up while the other threads run on: the system closes every port.
  TerminateProcess(GetCurrentProcess(), ExitStatus::kInterrupted);
  return TRUE;
}

}  // namespace

void InstallInterruptHandler(const std::string& AtOnce) {
  AtOnceText = AtOnce;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool InterruptRequested() { return Interrupts.load() > 0; }

std::string InterruptName() {
  if (!InterruptRequested()) return {};
  return FirstEvent.load() == CTRL_BREAK_EVENT ? "Ctrl+Break" : "Ctrl+C";
}

TInterruptWatch::TInterruptWatch(std::function<void()> Stop, std::function<void()> AtOnce) {
  std::lock_guard Lock(WatchLock);
  WatchStop = std::move(Stop);
  WatchAtOnce = std::move(AtOnce);
  if (InterruptRequested()) WatchStop();
}

TInterruptWatch::~TInterruptWatch() {
  std::lock_guard Lock(WatchLock);
  WatchStop = nullptr;
  WatchAtOnce = nullptr;
}
