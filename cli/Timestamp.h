#pragma once
// Local date and time to the millisecond with the offset from UTC, as JSON
// output carries it: 2026-12-15T09:31:02.123+01:00.
#include <chrono>
#include <string>

std::string LocalTimestamp(std::chrono::system_clock::time_point At);
