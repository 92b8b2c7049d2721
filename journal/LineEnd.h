#pragma once
// How the text files the programs write end their lines: CR LF in the Windows
// build, where the system's own editors and tools expect it, LF elsewhere.
// The journal, the saved log and what the programs write to a file or a
// pipe (their standard streams, as the C runtime's text mode would) all take
// it from here.
#include <string>
#include <string_view>
#ifdef _WIN32
inline constexpr char kLineEnd[] = "\r\n";
#else
inline constexpr char kLineEnd[] = "\n";
#endif

// Text with each of its line feeds ended as kLineEnd says.
inline std::string WithLineEnds(std::string_view Text) {
  std::string Ended;
  Ended.reserve(Text.size());
  for (const char Letter : Text) {
    if (Letter == '\n')
      Ended += kLineEnd;
    else
      Ended += Letter;
  }
  return Ended;
}
