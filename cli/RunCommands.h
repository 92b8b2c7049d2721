#pragma once
// kesmar-cli --com N COMMAND...: the commands in order on one open port.
#include <iosfwd>
#include <vector>

#include "CommandWords.h"

struct TCommandsPlan {
  unsigned Port = 0;
  std::vector<TCommandWord> Commands;
  bool KeepGoing = false;  // run the rest after a command that failed
  bool Json = false;
};

// Runs the plan, results to Out and diagnostics to Err; the exit status.
int RunCommands(const TCommandsPlan& Plan, std::ostream& Out, std::ostream& Err);
