#pragma once
// The exit statuses a script can branch on; --help and the manual list them.
#include <string>

#include "CommandLine.h"
#include "CommandRecord.h"

namespace ExitStatus {
constexpr int kGood = 0;              // every exchange succeeded, no error cause
constexpr int kDeviceError = 1;       // the device reported an error cause (111 to 136)
constexpr int kUsage = kUsageStatus;  // the command line is wrong
constexpr int kExchangeFailed = 3;    // no reply accepted, a reply too short, or the port failed
constexpr int kPortNotOpened = 4;     // a port could not be opened
constexpr int kJournalStopped = 5;    // a burn-in's journal stopped: its summary is whole, the journal is not
constexpr int kInterrupted = 130;     // stopped by Ctrl+C
}  // namespace ExitStatus

int ExitStatusOf(TOutcome Outcome);
// The graver of two statuses: a port not opened, then a failed exchange,
// then a device error cause, then a journal that stopped, then good.
int Graver(int First, int Second);

// The exit status lines for --help, in the language in use.
std::string ExitStatusHelp();
// Every outcome's name, as --json and the burn-in summary write it (never
// translated), with its meaning and exit status, for --help.
std::string OutcomesHelp();
