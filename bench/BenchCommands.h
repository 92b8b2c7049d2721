#pragma once
// The seven commands as the benchmarks run them.
#include <functional>

#include "Dispenser.h"

struct TBenchCommand {
  const char* Name;
  std::function<bool(TDispenser&)> Run;
};

extern const TBenchCommand kBenchCommands[7];
