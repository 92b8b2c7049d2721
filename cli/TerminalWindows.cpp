// Standard error on Windows: a console that takes the terminal's control
// sequences (Windows 10 and later, once asked) gets the redrawn progress and
// colour; an older console, one that accepts the mode but shows the
// sequences as text (Wine's), a pipe or a file gets plain lines. Any console
// takes a carriage return.
#include <windows.h>

#include <cstdlib>
#include <iterator>

#include "ConsoleStreamWindows.h"
#include "Terminal.h"

namespace {

HANDLE ErrorHandle() { return GetStdHandle(STD_ERROR_HANDLE); }

// The console as the program found it: its code page and its mode belong to
// the command prompt the program was started from, which gets them back.
UINT FoundCodePage = 0;
DWORD FoundMode = 0;
bool ModeChanged = false;
// Standard error is a console that acts on control sequences.
bool SequencesShown = false;

// Whether the console acts on a control sequence rather than printing it:
// one that changes nothing on the screen must leave the cursor where it was.
// A console that printed it gets its cells back blank, the cursor back home.
bool ActsOnControlSequences(HANDLE Console) {
  CONSOLE_SCREEN_BUFFER_INFO Before{}, After{};
  if (!GetConsoleScreenBufferInfo(Console, &Before)) return false;
  static constexpr wchar_t kNoChange[] = L"\x1b[0m";
  DWORD Written = 0;
  if (!WriteConsoleW(Console, kNoChange, static_cast<DWORD>(std::size(kNoChange) - 1), &Written, nullptr) ||
      !GetConsoleScreenBufferInfo(Console, &After))
    return false;
  if (After.dwCursorPosition.X == Before.dwCursorPosition.X && After.dwCursorPosition.Y == Before.dwCursorPosition.Y)
    return true;
  DWORD Cleared = 0;
  FillConsoleOutputCharacterW(Console, L' ', Written, Before.dwCursorPosition, &Cleared);
  FillConsoleOutputAttribute(Console, Before.wAttributes, Written, Before.dwCursorPosition, &Cleared);
  SetConsoleCursorPosition(Console, Before.dwCursorPosition);
  return false;
}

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
  // Taken back where the console only claims it.
  SequencesShown = ModeChanged && ActsOnControlSequences(ErrorHandle());
  if (ModeChanged && !SequencesShown) {
    SetConsoleMode(ErrorHandle(), FoundMode);
    ModeChanged = false;
  }
  // At every end but the second Ctrl+C's, which ends the process at once.
  std::atexit(RestoreConsole);
  WriteStandardStreamsThroughConsole();
}

bool ErrorIsTerminal() {
  DWORD Mode = 0;
  return GetConsoleMode(ErrorHandle(), &Mode) != 0;
}

bool ErrorTakesControlSequences() { return SequencesShown; }

bool ColourWanted() {
  const char* NoColour = std::getenv("NO_COLOR");
  return ErrorTakesControlSequences() && (NoColour == nullptr || *NoColour == '\0');
}

unsigned TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO Info{};
  if (!GetConsoleScreenBufferInfo(ErrorHandle(), &Info)) return 0;
  return static_cast<unsigned>(Info.srWindow.Right - Info.srWindow.Left + 1);
}
