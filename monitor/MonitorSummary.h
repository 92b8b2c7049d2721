#pragma once
// The tallies of a monitored session, command by command: how many, how
// each ended, the device's ACK and reply latencies, and the deviations.
#include <array>
#include <cstddef>
#include <map>

#include "MonitorEvents.h"
#include "ProtocolMonitor.h"
#include "Quantile.h"

struct TCommandTally {
  size_t Count = 0;
  std::map<TCommandOutcome, size_t> Outcomes;
  TTimeQuantiles AckMilliseconds;
  TTimeQuantiles ReplyMilliseconds;
  size_t AckCount = 0;
  size_t ReplyCount = 0;
  std::array<size_t, kRuleCount> Deviations{};
};

class TMonitorSummary {
 public:
  void Add(const TExchangeRecord& Record);
  // Every deviation, whether a command ran or not.
  void Add(const TDeviation& Deviation);

  const std::map<TCommandId, TCommandTally>& Commands() const { return FCommands; }
  const std::array<size_t, kRuleCount>& Deviations() const { return FDeviations; }

 private:
  std::map<TCommandId, TCommandTally> FCommands;
  std::array<size_t, kRuleCount> FDeviations{};
};
