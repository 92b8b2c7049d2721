#pragma once
// Runs one driver call at a time on a worker thread while the window's thread
// keeps dispatching messages: the window paints and shows the driver's log
// lines as they come, also through a three-minute wait. Keys and mouse
// clicks made meanwhile on the window's controls are dropped, not replayed
// once the call returns: an impatient second click on "UpperDisp" must not
// dispense again later. The log alone still takes them, read-only: it
// scrolls, selects and copies, and takes no typing until the call ends.
#include <windows.h>

#include <functional>

class TWin32CommandRunner {
 public:
  // Window receives the message that ends the wait.
  explicit TWin32CommandRunner(HWND& Window) : FWindow(Window) {}

  // The log that stays readable while a call runs.
  void KeepReadable(HWND Log) { FLog = Log; }

  bool Busy() const { return FBusy; }
  // Runs Call to its end and rethrows, on the window's thread, whatever it
  // raised. Refused (returns at once) while another call runs.
  void Run(const std::function<void()>& Call);

  // Posted by the worker once the call has returned. A modal loop inside
  // the wait (the menu bar's, while it is open) may dispatch it to the
  // window, which hands it on here.
  static constexpr UINT kCallDone = WM_APP + 1;
  void CallDone() { FCallDone = true; }

 private:
  // Input for Target is dropped while a call runs.
  bool IsHeld(HWND Target) const;

  HWND& FWindow;
  HWND FLog = nullptr;
  bool FBusy = false;
  bool FCallDone = false;
};
