#pragma once
// Everything a protocol monitor made of a session, for assertions.
#include <string>
#include <vector>

#include "ProtocolMonitor.h"
#include "Report.h"

struct TMonitorRecorder {
  TProtocolMonitor Monitor;
  std::vector<TDecodedLine> Lines;
  std::vector<TDeviation> Deviations;
  std::vector<TExchangeRecord> Exchanges;

  TMonitorRecorder() {
    Monitor.OnLine = [this](const TDecodedLine& Line) { Lines.push_back(Line); };
    Monitor.OnDeviation = [this](const TDeviation& Deviation) { Deviations.push_back(Deviation); };
    Monitor.OnExchangeEnd = [this](const TExchangeRecord& Record) { Exchanges.push_back(Record); };
  }

  // The lines of frames and answers, as the driver reports them.
  std::vector<TReport> FramedReports() const {
    std::vector<TReport> Reports;
    for (const TDecodedLine& Line : Lines)
      if (Line.Framed) Reports.push_back({Line.Code, Line.Text});
    return Reports;
  }
  std::vector<std::string> RuleNames() const {
    std::vector<std::string> Names;
    for (const TDeviation& Deviation : Deviations) Names.push_back(RuleName(Deviation.Rule));
    return Names;
  }
};
