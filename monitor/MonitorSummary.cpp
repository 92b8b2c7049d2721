/*
 * Adds finished exchanges to per-command tallies and single deviations to a session-wide count.
 */
#include "MonitorSummary.h"

#include <chrono>

namespace {

double Milliseconds(TMonitorTime Span) { return std::chrono::duration<double, std::milli>(Span).count(); }

}  // namespace

void TMonitorSummary::Add(const TExchangeRecord& Record) {
  // A command's first record creates its tally, with all counts at zero.
  TCommandTally& Tally = FCommands[Record.Command];
  ++Tally.Count;
  ++Tally.Outcomes[Record.Outcome];
  // A latency may be absent, so its count can stay below Tally.Count.
  if (Record.AckLatency) {
    Tally.AckMilliseconds.Add(Milliseconds(*Record.AckLatency));
    ++Tally.AckCount;
  }
  if (Record.ReplyLatency) {
    Tally.ReplyMilliseconds.Add(Milliseconds(*Record.ReplyLatency));
    ++Tally.ReplyCount;
  }
  for (const TRule Rule : Record.Deviations) ++Tally.Deviations[static_cast<size_t>(Rule)];
}

void TMonitorSummary::Add(const TDeviation& Deviation) { ++FDeviations[static_cast<size_t>(Deviation.Rule)]; }
