// A stray program floods the virtual dispenser's port and never reads: the
// device keeps only a bounded window of what it saw, and once the flooder
// has gone the next host finds a quiet line and is answered at once. A flood
// of good frames has the device answer every one of them, more than the
// line can carry while the flooder writes: those answers go with the
// flooder, and so does the time they would have taken on the line.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "ComPortMap.h"
#include "PortFlood.h"
#include "PortLink.h"
#include "PtyDispenserHost.h"
#include "SevenCommands.h"
#include "TemporaryConfigHome.h"
#include "WireHelpers.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned kPort = 4;

struct TFloodCase {
  const char* Name;
  bool Paced;
  bool GoodFrames;  // Status frames over and over; otherwise random bytes
  std::chrono::milliseconds Duration;
  // The flood is more than the window holds: its start has left it.
  bool OverrunsTheWindow;
};

void PrintTo(const TFloodCase& Case, std::ostream* Out) { *Out << Case.Name; }

TVirtualDispenserConfig Device(const TFloodCase& Case) {
  TVirtualDispenserConfig Config;
  Config.Paced = Case.Paced;
  return Config;
}

size_t Flood(const TFloodCase& Case, const std::string& Path) {
  if (Case.GoodFrames) return FloodDevice(Path, Case.Duration, CommandFrame(Wire::Command::Status));
  return FloodDevice(Path, Case.Duration);
}

class PortFlood : public testing::TestWithParam<TFloodCase> {
 protected:
  TTemporaryConfigHome Home;
  TPtyDispenserHost Host{Device(GetParam())};
  TPortLink Link{ComPortMapEntry(ComPortMapDirectory(), kPort), Host.SlavePath()};
};

TEST_P(PortFlood, KeepsABoundedWindowAndTheNextHostIsAnsweredAtOnce) {
  const size_t Taken = Flood(GetParam(), Host.SlavePath());
  ASSERT_GT(Taken, 0u);
  ASSERT_TRUE(Host.WaitUntilHostsGone(1, 3s));
  if (GetParam().GoodFrames) {
    Host.WithDevice([](TVirtualDispenser& Device) { EXPECT_GT(Device.Stats().Commands, 0u); });
  }
  if (GetParam().OverrunsTheWindow) {
    EXPECT_THROW(Host.Wire(0), std::out_of_range) << Taken << " bytes: the flood's start is no longer kept";
    Host.WithDevice([](TVirtualDispenser& Device) {
      EXPECT_GT(Device.Verdicts().Total(), TVirtualDispenser::kHistory);
      EXPECT_EQ(Device.Verdicts().Items().size(), TVirtualDispenser::kHistory);
    });
  }

  // The ACK within the first read of 400 ms and the reply in the first
  // attempt: no silence, no resend.
  TDispenser Driver;
  TReportLog Log;
  Log.Attach(Driver);
  Driver.FPortNumber = kPort;
  ASSERT_TRUE(Driver.OpenPort());
  EXPECT_TRUE(Driver.GetStatus());
  EXPECT_EQ(Log.Codes(), (std::vector<int32_t>{209, 150, 2, 211, 303, 110}));
}

const TFloodCase kFloods[] = {
    // Taken at the line's speed: what the pseudo-terminal holds waits there.
    {"PacedNoise", true, false, 500ms, false},
    // Taken as fast as it comes: megabytes, answered with NAKs nobody reads.
    {"UnpacedNoise", false, false, 500ms, true},
    // Each Status answered with ACK and a reply longer than the frame, and a
    // turnaround before it: the answers fall behind the flood by seconds.
    {"PacedFrames", true, true, 1s, false},
    // Each answer at least a turnaround after the one before: hours of them.
    {"UnpacedFrames", false, true, 1s, true},
};

INSTANTIATE_TEST_SUITE_P(Simulator, PortFlood, testing::ValuesIn(kFloods),
                         [](const testing::TestParamInfo<TFloodCase>& Info) { return Info.param.Name; });

}  // namespace
