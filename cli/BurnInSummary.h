#pragma once
// The burn-in's summary on standard output: a table, or one JSON object.
#include <chrono>
#include <iosfwd>
#include <vector>

#include "BurnInPlan.h"
#include "PortTally.h"

struct TBurnInReport {
  const TBurnInPlan& Plan;
  std::vector<TPortSummary> Ports;
  std::chrono::steady_clock::duration Elapsed;
  bool Interrupted = false;
};

void PrintBurnInTable(const TBurnInReport& Report, std::ostream& Out);
void PrintBurnInJson(const TBurnInReport& Report, std::ostream& Out);

// The sequence as it is written: "status, test-upper, dispense-both 1 1".
std::string SequenceText(const std::vector<TCommandWord>& Sequence);
