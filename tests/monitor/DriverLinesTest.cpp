// The driver against the virtual dispenser in virtual time, both directions
// recorded and fed to the monitor: its lines are the driver's own, and the
// deviations it flags are the ones the device's faults make.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LineDispenser.h"
#include "MonitorRecorder.h"
#include "SevenCommands.h"

namespace {

using namespace std::chrono_literals;

class DriverAndMonitor {
 protected:
  DriverAndMonitor() : Line(&Device), Driver(Line, Line) {
    Log.Attach(Driver);
    Driver.FPortNumber = 2;
    EXPECT_TRUE(Driver.OpenPort());
    Mark = Device.WireMark();
  }

  // Feeds the monitor what crossed the wire since the port opened, each
  // device byte at the time it left.
  void Monitor() {
    std::vector<TWireEvent> Events = Device.Wire(Mark);
    std::stable_sort(Events.begin(), Events.end(),
                     [](const TWireEvent& A, const TWireEvent& B) { return A.At < B.At; });
    for (const TWireEvent& Event : Events) {
      const TSide From = Event.Direction == TDirection::HostToDevice ? TSide::Host : TSide::Device;
      Recorder.Monitor.Feed(From, Event.At, Event.Bytes);
    }
    Recorder.Monitor.Finish(Line.Elapsed());
  }

  TLineDispenser Device;
  TVirtualLine Line;
  TDispenser Driver;
  TReportLog Log;
  TMonitorRecorder Recorder;
  uint64_t Mark = 0;
};

class SevenCommandsMonitored : public DriverAndMonitor, public testing::TestWithParam<TCommandCase> {};

TEST_P(SevenCommandsMonitored, LinesAreTheDriversAndNothingIsFlagged) {
  ASSERT_TRUE(GetParam().Run(Driver));
  Monitor();
  EXPECT_EQ(Recorder.FramedReports(), Log.Reports);
  EXPECT_TRUE(Recorder.RuleNames().empty());
  ASSERT_EQ(Recorder.Exchanges.size(), 1u);
  EXPECT_EQ(Recorder.Exchanges[0].Outcome, Driver.LastResult().Outcome);
}

INSTANTIATE_TEST_SUITE_P(Monitor, SevenCommandsMonitored, testing::ValuesIn(SevenCommands()), CommandName);

struct TFaultCase {
  const char* Name;
  TFault Fault;
  std::vector<std::string> Flagged;
  bool Unframed = false;  // the device sends bytes that the driver never reads
};

// clang-format off
const TFaultCase kFaults[] = {
    {"OneNak", TFault::NakFrames(1), {}},
    {"NakToEverySend", TFault::NakFrames(3), {}},
    {"OddAnswer", TFault::OddAnswers(1), {}},
    {"SilentAfterAck", TFault::SilentAfterAcks(1), {"late-reply"}},
    {"BadBlockCheck", TFault::BadBlockChecks(1), {"block-check"}},
    {"BadBlockCheckThrice", TFault::BadBlockChecks(3), {"block-check", "block-check", "block-check"}},
    {"SplitReply", TFault::SplitReplies(1), {"reply-gap"}},
    {"SplitReplyWithinTheInterval", TFault::SplitReplies(1, 0, 250ms), {}},
    {"TrailingBytes", TFault::TrailingBytes(1), {}, true},
    {"LateAck", TFault::LateAcks(1), {"late-answer"}, true},
};
// clang-format on

void PrintTo(const TFaultCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FaultsMonitored : public DriverAndMonitor, public testing::TestWithParam<TFaultCase> {};

TEST_P(FaultsMonitored, LinesAreTheDriversAndTheFaultIsFlagged) {
  Device.Inject(GetParam().Fault);
  Driver.GetStatus();
  // As a front end waits for a quiet line after a failure.
  Line.Advance(2s);
  Driver.GetStatus();
  Monitor();
  EXPECT_EQ(Recorder.FramedReports(), Log.Reports);
  EXPECT_EQ(Recorder.RuleNames(), GetParam().Flagged);
  const bool Unframed =
      std::any_of(Recorder.Lines.begin(), Recorder.Lines.end(), [](const TDecodedLine& Line) { return !Line.Framed; });
  EXPECT_EQ(Unframed, GetParam().Unframed);
  ASSERT_EQ(Recorder.Exchanges.size(), 2u);
  EXPECT_EQ(Recorder.Exchanges[1].Outcome, TCommandOutcome::Good);
}

INSTANTIATE_TEST_SUITE_P(Monitor, FaultsMonitored, testing::ValuesIn(kFaults),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
