#include "BenchPort.h"

#include <algorithm>
#include <stdexcept>

TBenchPort::TBenchPort(const TVirtualDispenserConfig& Config)
    : FHost(Config), FLink(ComPortMapEntry(ComPortMapDirectory(), kPort), FHost.SlavePath()) {
  FDriver.OnMessage = [this](int32_t Code, const std::string& Text) { FReports.push_back({TSteady::now(), Code, Text}); };
  FDriver.FPortNumber = kPort;
  if (!FDriver.OpenPort()) throw std::runtime_error("the virtual dispenser's port did not open");
}

std::vector<TStampedReport> TBenchPort::TakeReports() { return std::exchange(FReports, {}); }

double Median(std::vector<double> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const size_t Middle = Values.size() / 2;
  return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}
