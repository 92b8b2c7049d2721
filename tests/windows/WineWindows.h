#pragma once
// What the tests of kesmar-console.exe need to find and read another
// program's windows under Wine.
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

// A window's text, read with WM_GETTEXT (also across processes).
std::wstring TextOf(HWND Window);

// The visible top-level window of class Class that Process shows, or null;
// with Owner, only one that Owner owns (a box a dialog shows).
HWND FindWindowOf(DWORD Process, const wchar_t* Class, HWND Owner = nullptr);

// A path from the Linux side (ctest) as Wine's Z: drive shows it; empty for
// null.
std::wstring WinePath(const char* LinuxPath);

// kesmar-console.exe as KESMAR_CONSOLE_EXE names it; empty when it names none.
std::wstring ConsoleProgram();
// The same, quoted for a command line.
std::wstring ConsoleCommand();

// Starts kesmar-console.exe (KESMAR_CONSOLE_EXE) as its own process and
// waits for its window; false when it did not start or show.
bool StartConsole(PROCESS_INFORMATION& Process, HWND& Window);
// Ends the console if it still runs, and lets its handles go.
void EndConsole(PROCESS_INFORMATION& Process);

// Where Window stands on the screen, and the work area of its monitor.
RECT RectOf(HWND Window);
RECT WorkAreaOf(HWND Window);

// Writes what the screen shows in Area to Path as a PNG picture.
bool WriteScreenPicture(const RECT& Area, const std::wstring& Path);

// Waits until Done holds, up to a generous limit for a loaded machine.
template <typename TCondition>
bool WaitUntil(TCondition Done, std::chrono::milliseconds Limit = std::chrono::seconds(20)) {
  using namespace std::chrono_literals;
  for (const auto Deadline = std::chrono::steady_clock::now() + Limit; std::chrono::steady_clock::now() < Deadline;
       std::this_thread::sleep_for(20ms))
    if (Done()) return true;
  return Done();
}
