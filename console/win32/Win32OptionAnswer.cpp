/*
 * Collects the program's arguments as UTF-8 and delivers an answer text through the first outlet
 * that accepts it. SayAnswer tries the standard output handle, then the parent process's console,
 * and falls back on a message box. WriteAll serves the first two, and a false result from it moves
 * the text on to the next outlet.
 */
#include "Win32OptionAnswer.h"

#include <windows.h>

#include <shellapi.h>

#include "LineEnd.h"
#include "Win32Box.h"
#include "WindowsText.h"

namespace {

bool WriteAll(HANDLE Output, const std::string& Text) {
  if (Output == nullptr || Output == INVALID_HANDLE_VALUE) return false;
  DWORD Mode = 0;
  // GetConsoleMode succeeds only on a console handle, which tells a console from a redirected file
  // or pipe.
  if (GetConsoleMode(Output, &Mode)) {
    // A console takes UTF-16, whatever its code page.
    const std::wstring Wide = Widen(Text);
    DWORD Written = 0;
    return WriteConsoleW(Output, Wide.data(), static_cast<DWORD>(Wide.size()), &Written, nullptr) &&
           Written == Wide.size();
  }
  // A file or a pipe: lines end with CR LF, as in every Windows program's text.
  const std::string Ended = WithLineEnds(Text);
  for (size_t Done = 0; Done < Ended.size();) {
    DWORD Written = 0;
    // A pipe may take only part of the text, so the loop resumes at Done. A write of zero bytes
    // counts as failure, or the loop might never end.
    if (!WriteFile(Output, Ended.data() + Done, static_cast<DWORD>(Ended.size() - Done), &Written, nullptr) ||
        Written == 0)
      return false;
    Done += Written;
  }
  return true;
}

bool WriteToParentConsole(const std::string& Text) {
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  const HANDLE Console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  const bool Written = WriteAll(Console, Text);
  if (Console != INVALID_HANDLE_VALUE) CloseHandle(Console);
  FreeConsole();
  return Written;
}

}  // namespace

std::vector<std::string> ProgramArguments() {
  int Count = 0;
  wchar_t** Words = CommandLineToArgvW(GetCommandLineW(), &Count);
  std::vector<std::string> Arguments;
  if (Words == nullptr) return Arguments;
  // Word 0 is the program's name, so the arguments start at 1.
  for (int Index = 1; Index < Count; ++Index) Arguments.push_back(Narrow(Words[Index]));
  LocalFree(Words);
  return Arguments;
}

void SayAnswer(const std::string& Text) {
  if (WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), Text) || WriteToParentConsole(Text)) return;
  MessageBoxW(nullptr, Widen(Text).c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONINFORMATION);
}
