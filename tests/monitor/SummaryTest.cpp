// The session's summary from what the monitor saw: per command how many,
// how they ended, the device's latencies and the deviations.
#include <gtest/gtest.h>

#include "MonitorRecorder.h"
#include "MonitorSummary.h"
#include "WireHelpers.h"

namespace {

using namespace std::chrono_literals;

TEST(MonitorSummary, TalliesEachCommandWithItsLatenciesAndDeviations) {
  TProtocolMonitor Monitor;
  TMonitorSummary Summary;
  Monitor.OnExchangeEnd = [&Summary](const TExchangeRecord& Record) { Summary.Add(Record); };
  Monitor.OnDeviation = [&Summary](const TDeviation& Deviation) { Summary.Add(Deviation); };
  const std::vector<uint8_t> Status = CommandFrame(Wire::Command::Status);
  std::vector<uint8_t> Reply{0x01, 0x50, 0x02, 'F', 0x00, '0', 0x0A, 0x00, Wire::kEtx};
  Reply.push_back(Bcc(Reply, Reply.size()));
  const std::vector<uint8_t> Ack{Wire::kAck};
  // Three good requests, the device's ACK after 2, 4 and 6 ms and its reply
  // 10, 20 and 30 ms after that.
  for (int Index = 1; Index <= 3; ++Index) {
    const TMonitorTime Start = Index * 1s;
    Monitor.Feed(TSide::Host, Start, Status);
    Monitor.Feed(TSide::Device, Start + Index * 2ms, Ack);
    Monitor.Feed(TSide::Device, Start + Index * 2ms + Index * 10ms, Reply);
    Monitor.Feed(TSide::Host, Start + 100ms, Ack);
  }
  // One cut short by the next command, which the session's end stops.
  Monitor.Feed(TSide::Host, 5s, Status);
  Monitor.Feed(TSide::Device, 5s + 1ms, Ack);
  Monitor.Feed(TSide::Host, 5s + 10ms, Status);
  Monitor.Finish(5s + 20ms);

  ASSERT_EQ(Summary.Commands().size(), 1u);
  const TCommandTally& Tally = Summary.Commands().at(TCommandId::Status);
  EXPECT_EQ(Tally.Count, 5u);
  EXPECT_EQ(Tally.Outcomes,
            (std::map<TCommandOutcome, size_t>{
                {TCommandOutcome::Good, 3}, {TCommandOutcome::NoReply, 1}, {TCommandOutcome::Stopped, 1}}));
  EXPECT_EQ(Tally.AckCount, 4u);
  EXPECT_NEAR(Tally.AckMilliseconds.Quantile(0.5), 3.0, 0.01);
  EXPECT_EQ(Tally.ReplyCount, 3u);
  EXPECT_NEAR(Tally.ReplyMilliseconds.Quantile(0.5), 20.0, 0.01);
  EXPECT_NEAR(Tally.ReplyMilliseconds.Quantile(0.99), 29.8, 0.01);
  EXPECT_EQ(Tally.Deviations[static_cast<size_t>(TRule::CommandOverlap)], 1u);
  EXPECT_EQ(Summary.Deviations()[static_cast<size_t>(TRule::CommandOverlap)], 1u);
}

}  // namespace
