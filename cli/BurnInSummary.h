#pragma once
// The burn-in's summary on standard output: a table, or one JSON object.
#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

#include "BurnInPlan.h"
#include "PortTally.h"

struct TBurnInReport {
  const TBurnInPlan& Plan;
  std::vector<TPortSummary> Ports;
  std::chrono::steady_clock::duration Elapsed;
  std::string StoppedBy;  // what ended the run before its time (InterruptName()); empty when it ran its course
};

void PrintBurnInTable(const TBurnInReport& Report, std::ostream& Out);
void PrintBurnInJson(const TBurnInReport& Report, std::ostream& Out);

// The sequence as it is written: "status, test-upper, dispense-both 1 1".
std::string SequenceText(const std::vector<TCommandWord>& Sequence);
