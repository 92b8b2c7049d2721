// Ctrl+C on Windows: the console's Ctrl+C and Ctrl+Break. The system calls
// the handler on a thread of its own, so it only counts and, the second
// time, ends the process at once.
#include <windows.h>

#include <atomic>

#include "ExitStatus.h"
#include "Interrupt.h"

namespace {

std::atomic<int> Interrupts{0};
std::string AtOnceText;

BOOL WINAPI OnConsoleEvent(DWORD Event) {
  if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT) return FALSE;  // closing: the system's default
  if (Interrupts.fetch_add(1) == 0) return TRUE;
  DWORD Written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), AtOnceText.data(), static_cast<DWORD>(AtOnceText.size()), &Written, nullptr);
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
