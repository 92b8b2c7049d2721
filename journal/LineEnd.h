#pragma once
// How the text files the programs write end their lines: CR LF in the Windows
// build, where the system's own editors and tools expect it, LF elsewhere.
// The journal and the saved log both take it from here.
#ifdef _WIN32
inline constexpr char kLineEnd[] = "\r\n";
#else
inline constexpr char kLineEnd[] = "\n";
#endif
