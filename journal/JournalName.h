#pragma once
// The name of a journal file: the program, the port and the local time the
// file was made, "kesmar-console_COM2_2026-12-15_09-31-22.log". A folder of
// journals then sorts by program, by port, and within one program and port
// by time. A later file of the same program, port and second is told apart
// by its try, "_002" to "_999", which sorts after the first and in order.
// Only letters, digits, '-' and '_': safe in a file name on every system.
#include <ctime>
#include <string>
#include <string_view>

// How many files of one program, port and second can be told apart.
inline constexpr int kMaxJournalTries = 999;

// Program is the program's own name ("kesmar-cli"); Try counts from 1.
std::string JournalFileName(std::string_view Program, unsigned Port, const std::tm& Made, int Try);
