// Standard error on Windows: a console that takes the terminal's control
// sequences (Windows 10 and later, once asked) gets the redrawn progress and
// colour; an older console, a pipe or a file gets plain lines.
#include <windows.h>

#include <cstdlib>

#include "Terminal.h"

namespace {

HANDLE ErrorHandle() { return GetStdHandle(STD_ERROR_HANDLE); }

}  // namespace

void PrepareTerminal() {
  // The log's Russian texts are UTF-8; the console shows them as such.
  SetConsoleOutputCP(CP_UTF8);
  DWORD Mode = 0;
  if (GetConsoleMode(ErrorHandle(), &Mode))
    SetConsoleMode(ErrorHandle(), Mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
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
