#pragma once
// Ctrl+C (and a polite kill): the first asks the work to end after the
// exchange that runs, never in the middle of one; the second ends the
// program at once with the interrupted status.
#include <string>

// Installs the handlers; AtOnce is written to standard error when the second
// one comes.
void InstallInterruptHandler(const std::string& AtOnce);
// True once the first Ctrl+C has come.
bool InterruptRequested();
