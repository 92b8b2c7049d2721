/*
 * Finds, reads, starts, ends and photographs the windows of another process. The console's path
 * comes from the environment, is turned into a Wine path and quoted, and then starts a process
 * whose window is polled for by process id and class. The caller keeps the PROCESS_INFORMATION
 * between StartConsole and EndConsole, which closes its handles.
 */
#include "WineWindows.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "PngFile.h"
#include "WindowsText.h"

std::wstring TextOf(HWND Window) {
  const LRESULT Length = SendMessageW(Window, WM_GETTEXTLENGTH, 0, 0);
  // WM_GETTEXT counts the terminating null in its buffer size but not in its result, hence one
  // character more here and the cut to the returned length below.
  std::wstring Text(static_cast<size_t>(Length) + 1, L'\0');
  Text.resize(
      static_cast<size_t>(SendMessageW(Window, WM_GETTEXT, Text.size(), reinterpret_cast<LPARAM>(Text.data()))));
  return Text;
}

namespace {

struct TFoundWindow {
  DWORD Process;
  const wchar_t* Class;
  HWND Owner;
  HWND Window;
};

}  // namespace

HWND FindWindowOf(DWORD Process, const wchar_t* Class, HWND Owner) {
  TFoundWindow Found{Process, Class, Owner, nullptr};
  EnumWindows(
      [](HWND Window, LPARAM Param) -> BOOL {
        auto& Wanted = *reinterpret_cast<TFoundWindow*>(Param);
        DWORD Owner = 0;
        GetWindowThreadProcessId(Window, &Owner);
        wchar_t Class[64] = {};
        GetClassNameW(Window, Class, 64);
        if (Owner != Wanted.Process || std::wstring(Class) != Wanted.Class || !IsWindowVisible(Window)) return TRUE;
        // Without a wanted owner, any visible window of the class and process matches, owned or
        // not.
        if (Wanted.Owner != nullptr && GetWindow(Window, GW_OWNER) != Wanted.Owner) return TRUE;
        Wanted.Window = Window;
        // FALSE ends the enumeration, so the first match is the one returned.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&Found));
  return Found.Window;
}

std::wstring WinePath(const char* LinuxPath) {
  if (LinuxPath == nullptr) return {};
  std::wstring Path = Widen(LinuxPath);
  for (wchar_t& Letter : Path)
    if (Letter == L'/') Letter = L'\\';
  // An absolute path such as /home/a has become \home\a by now and gets the drive, Z:\home\a; a
  // relative one only has its slashes turned.
  return Path.starts_with(L"\\") ? L"Z:" + Path : Path;
}

std::wstring ConsoleProgram() { return WinePath(std::getenv("KESMAR_CONSOLE_EXE")); }

std::wstring ConsoleCommand() {
  const std::wstring Program = ConsoleProgram();
  return Program.empty() ? Program : L"\"" + Program + L"\"";
}

bool StartConsole(PROCESS_INFORMATION& Process, HWND& Window) {
  std::wstring CommandLine = ConsoleCommand();
  STARTUPINFOW Startup{};
  Startup.cb = sizeof(Startup);
  // CreateProcessW may write into its command line, so it gets a modifiable local string.
  if (CommandLine.empty() ||
      !CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Process))
    return false;
  // When no window shows in time, the result is false but the process runs and Process holds its
  // handles, so EndConsole is still needed.
  return WaitUntil([&] { return (Window = FindWindowOf(Process.dwProcessId, L"TForm1")) != nullptr; });
}

void EndConsole(PROCESS_INFORMATION& Process) {
  // A zeroed Process means nothing was started or it was already ended; the reset at the end makes
  // a second call harmless.
  if (Process.hProcess == nullptr) return;
  if (WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(Process.hProcess, 1);
  WaitForSingleObject(Process.hProcess, 10000);
  CloseHandle(Process.hThread);
  CloseHandle(Process.hProcess);
  Process = {};
}

bool WriteScreenPicture(const RECT& Area, const std::wstring& Path) {
  const int Width = Area.right - Area.left;
  const int Height = Area.bottom - Area.top;
  const HDC Screen = GetDC(nullptr);
  const HDC Memory = CreateCompatibleDC(Screen);
  const HBITMAP Bitmap = CreateCompatibleBitmap(Screen, Width, Height);
  SelectObject(Memory, Bitmap);
  BitBlt(Memory, 0, 0, Width, Height, Screen, Area.left, Area.top, SRCCOPY);
  BITMAPINFO Info{};
  // The negative height asks for rows from the top down, the order WritePng expects; a positive
  // one would give the picture upside down.
  Info.bmiHeader = {sizeof(BITMAPINFOHEADER), Width, -Height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // GetDIBits pads each row to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  // The copy below skips this padding.
  const int Stride = (Width * 3 + 3) & ~3;
  std::vector<uint8_t> Bgr(static_cast<size_t>(Stride) * Height);
  GetDIBits(Memory, Bitmap, 0, Height, Bgr.data(), &Info, DIB_RGB_COLORS);
  std::vector<uint8_t> Rgb;
  for (int Row = 0; Row < Height; ++Row)
    for (int Column = 0; Column < Width; ++Column) {
      const uint8_t* Pixel = &Bgr[static_cast<size_t>(Row) * Stride + Column * 3];
      Rgb.insert(Rgb.end(), {Pixel[2], Pixel[1], Pixel[0]});
    }
  DeleteObject(Bitmap);
  DeleteDC(Memory);
  ReleaseDC(nullptr, Screen);
  return WritePng(Path, Width, Height, Rgb);
}

RECT RectOf(HWND Window) {
  RECT Rect{};
  GetWindowRect(Window, &Rect);
  return Rect;
}

RECT WorkAreaOf(HWND Window) {
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof(Monitor);
  GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST), &Monitor);
  return Monitor.rcWork;
}
