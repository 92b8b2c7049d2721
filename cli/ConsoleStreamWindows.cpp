#include "ConsoleStreamWindows.h"

#include <iostream>
#include <string_view>

#include "LineEnd.h"

namespace {

// How many bytes of Text, from its start, end on a whole UTF-8 character.
size_t WholeCharacters(const std::string& Text) {
  size_t Start = Text.size();
  // Back over the continuation bytes to the last lead byte.
  while (Start > 0 && (static_cast<unsigned char>(Text[Start - 1]) & 0xC0) == 0x80) --Start;
  if (Start == 0) return Text.size();  // not UTF-8 at all: written as it is
  const auto Lead = static_cast<unsigned char>(Text[Start - 1]);
  const size_t Length = Lead < 0x80 ? 1 : Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 1;
  return Text.size() - (Start - 1) >= Length ? Text.size() : Start - 1;
}

}  // namespace

TConsoleStreamBuf::TConsoleStreamBuf(HANDLE Handle) : FHandle(Handle) {
  DWORD Mode = 0;
  FConsole = GetConsoleMode(Handle, &Mode) != 0;
}

TConsoleStreamBuf::int_type TConsoleStreamBuf::overflow(int_type Letter) {
  if (traits_type::eq_int_type(Letter, traits_type::eof())) return traits_type::not_eof(Letter);
  FPending += traits_type::to_char_type(Letter);
  if (Letter == '\n') Flush();
  return Letter;
}

std::streamsize TConsoleStreamBuf::xsputn(const char* Text, std::streamsize Count) {
  FPending.append(Text, static_cast<size_t>(Count));
  if (FPending.find('\n') != std::string::npos) Flush();
  return Count;
}

int TConsoleStreamBuf::sync() {
  Flush();
  return 0;
}

void TConsoleStreamBuf::Flush() {
  const size_t Whole = FConsole ? WholeCharacters(FPending) : FPending.size();
  if (Whole == 0) return;
  if (FConsole) {
    const int Wide = MultiByteToWideChar(CP_UTF8, 0, FPending.data(), static_cast<int>(Whole), nullptr, 0);
    std::wstring Text(static_cast<size_t>(Wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, FPending.data(), static_cast<int>(Whole), Text.data(), Wide);
    DWORD Written = 0;
    WriteConsoleW(FHandle, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr);
  } else {
    // Written past the C runtime, so its text mode ends no line: a file or a
    // pipe gets CR LF as every Windows program's text does.
    const std::string Text = WithLineEnds(std::string_view(FPending).substr(0, Whole));
    DWORD Written = 0;
    WriteFile(FHandle, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr);
  }
  FPending.erase(0, Whole);
}

void WriteStandardStreamsThroughConsole() {
  // Never destroyed: the streams flush into them until the process ends,
  // after every static object has gone.
  static auto* const Output = new TConsoleStreamBuf(GetStdHandle(STD_OUTPUT_HANDLE));
  static auto* const Error = new TConsoleStreamBuf(GetStdHandle(STD_ERROR_HANDLE));
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(Output);
  std::cerr.rdbuf(Error);
}
