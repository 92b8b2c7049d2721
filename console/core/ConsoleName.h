#pragma once
// How the console names itself in its journal: the start of every journal
// file it writes, Qt and Win32 alike.
inline constexpr char kConsoleName[] = "kesmar-console";
