#pragma once
// What /proc tells about a running process: its resident memory and the CPU
// time it has used so far (all its threads, user and system).
#include <sys/types.h>

struct TProcessFigures {
  double ResidentMiB = 0;
  double CpuSeconds = 0;
};

// Throws std::runtime_error when /proc has no such process.
TProcessFigures ReadProcessFigures(pid_t Pid);
