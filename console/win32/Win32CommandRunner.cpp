#include "Win32CommandRunner.h"

#include <exception>
#include <optional>
#include <thread>

#include "Win32Box.h"

namespace {

bool IsInput(UINT Message) {
  return (Message >= WM_KEYFIRST && Message <= WM_KEYLAST) || (Message >= WM_MOUSEFIRST && Message <= WM_MOUSELAST);
}

}  // namespace

bool TWin32CommandRunner::IsHeld(HWND Target) const {
  if (Target == nullptr || (Target != FWindow && !IsChild(FWindow, Target))) return false;
  return FLog == nullptr || (Target != FLog && !IsChild(FLog, Target));
}

void TWin32CommandRunner::Run(const std::function<void()>& Call) {
  if (FBusy) return;
  FBusy = true;
  std::exception_ptr Raised;
  FCallDone = false;
  const HWND Window = FWindow;
  std::thread Worker([&Call, &Raised, Window] {
    try {
      Call();
    } catch (...) {
      Raised = std::current_exception();
    }
    // Posted after every line the call reported, so they are all shown first.
    PostMessageW(Window, kCallDone, 0, 0);
  });
  if (FLog != nullptr) SendMessageW(FLog, EM_SETREADONLY, TRUE, 0);
  MSG Message;
  std::optional<WPARAM> Quit;
  while (!FCallDone) {
    const BOOL Got = GetMessageW(&Message, nullptr, 0, 0);
    if (Got == 0) {
      // Quitting waits for the call; the loop outside gets the request back.
      Quit = Message.wParam;
      continue;
    }
    if (Got < 0 || (Message.hwnd == Window && Message.message == kCallDone)) break;
    // Input for the window's own controls is dropped, the log's excepted;
    // a box over the window (the question whether to stop) takes its own.
    if (IsInput(Message.message) && IsHeld(Message.hwnd)) continue;
    if (IsBoxMessage(Message)) continue;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
  Worker.join();
  // Between calls the operator may type into the log again.
  if (FLog != nullptr) SendMessageW(FLog, EM_SETREADONLY, FALSE, 0);
  FBusy = false;
  if (Quit) PostQuitMessage(static_cast<int>(*Quit));
  if (Raised) std::rethrow_exception(Raised);
}
