// Standard error on Windows: a console that takes the terminal's control
// sequences (Windows 10 and later, once asked) gets the redrawn progress and
// colour; an older console, a pipe or a file gets plain lines.
#include <windows.h>

#include <cstdlib>

#include "ConsoleStreamWindows.h"
#include "Terminal.h"

namespace {

HANDLE ErrorHandle() { return GetStdHandle(STD_ERROR_HANDLE); }

// The console as the program found it: its code page and its mode belong to
// the command prompt the program was started from, which gets them back.
UINT FoundCodePage = 0;
DWORD FoundMode = 0;
bool ModeChanged = false;

void RestoreConsole() {
  if (FoundCodePage != 0) SetConsoleOutputCP(FoundCodePage);
  if (ModeChanged) SetConsoleMode(ErrorHandle(), FoundMode);
}

}  // namespace

void PrepareTerminal() {
  // The log's Russian texts are UTF-8; the console shows them as such.
  FoundCodePage = GetConsoleOutputCP();
  if (FoundCodePage != 0) SetConsoleOutputCP(CP_UTF8);
  if (GetConsoleMode(ErrorHandle(), &FoundMode))
    ModeChanged =
        SetConsoleMode(ErrorHandle(), FoundMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  // At every end but the second Ctrl+C's, which ends the process at once.
  std::atexit(RestoreConsole);
  WriteStandardStreamsThroughConsole();
}

bool ErrorIsTerminal() {
  DWORD Mode = 0;
  return GetConsoleMode(ErrorHandle(), &Mode) && (Mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool ColourWanted() {
  const char* NoColour = std::getenv("NO_COLOR");
  return ErrorIsTerminal() && (NoColour == nullptr || *NoColour == '\0');
}

unsigned TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO Info{};
  if (!GetConsoleScreenBufferInfo(ErrorHandle(), &Info)) return 0;
  return static_cast<unsigned>(Info.srWindow.Right - Info.srWindow.Left + 1);
}
