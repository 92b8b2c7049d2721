#pragma once
// A pid that names no process: what a lock file left by a program that was
// killed outright holds.
#include <sys/types.h>

// The pid of a child that has ended and been reaped. The kernel hands pids
// out in turn, so it stays free for far longer than a test runs.
pid_t PidOfAnEndedProcess();
