#pragma once
// Runs one driver call at a time on a worker thread while the window's thread
// keeps dispatching messages: the window paints and shows the driver's log
// lines as they come, also through a three-minute wait. Keys and mouse
// clicks made meanwhile are dropped, not replayed once the call returns: an
// impatient second click on "UpperDisp" must not dispense again later.
#include <windows.h>

#include <functional>

class TWin32CommandRunner {
 public:
  // Window receives the message that ends the wait.
  explicit TWin32CommandRunner(HWND& Window) : FWindow(Window) {}

  bool Busy() const { return FBusy; }
  // Runs Call to its end and rethrows, on the window's thread, whatever it
  // raised. Refused (returns at once) while another call runs.
  void Run(const std::function<void()>& Call);

  // Posted by the worker once the call has returned.
  static constexpr UINT kCallDone = WM_APP + 1;

 private:
  HWND& FWindow;
  bool FBusy = false;
};
