/*
 * Joins a virtual dispenser, its port link and a driver, and collects the driver's reports with
 * their arrival times until they are taken.
 */
#include "BenchPort.h"

#include <stdexcept>

TBenchPort::TBenchPort(const TVirtualDispenserConfig& Config)
    : FHost(Config), FLink(ComPortMapEntry(ComPortMapDirectory(), kPort), FHost.SlavePath()) {
  // Set before OpenPort, so that reports made while opening are stamped too.
  FDriver.OnMessage = [this](int32_t Code, const std::string& Text) {
    FReports.push_back({TSteady::now(), Code, Text});
  };
  FDriver.FPortNumber = kPort;
  if (!FDriver.OpenPort()) throw std::runtime_error("the virtual dispenser's port did not open");
}

std::vector<TStampedReport> TBenchPort::TakeReports() { return std::exchange(FReports, {}); }
