#pragma once
// The virtual dispenser on a real pseudo-terminal, published as a COM port in
// a throw-away port map, and the driver with the Linux serial service on it:
// what the operator's console runs against, minus the window. Every report
// of the driver is stamped with the time it came.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ComPortMap.h"
#include "Dispenser.h"
#include "Median.h"
#include "PortLink.h"
#include "PtyDispenserHost.h"
#include "TemporaryConfigHome.h"

using TSteady = std::chrono::steady_clock;

struct TStampedReport {
  TSteady::time_point At;
  int32_t Code;
  std::string Text;
};

class TBenchPort {
 public:
  static constexpr unsigned kPort = 5;

  explicit TBenchPort(const TVirtualDispenserConfig& Config);

  TPtyDispenserHost& Host() { return FHost; }
  TDispenser& Driver() { return FDriver; }
  // Reports since the last call.
  std::vector<TStampedReport> TakeReports();

 private:
  TTemporaryConfigHome FHome;
  TPtyDispenserHost FHost;
  TPortLink FLink;
  TDispenser FDriver;
  std::vector<TStampedReport> FReports;
};
