// The driver as the Windows programs build it (no-argument constructor, the
// Windows serial service) against the virtual dispenser, whose port Wine
// sees as a COM port: every command's full log, as on Linux.
#include <gtest/gtest.h>

#include "DeviceFrame.h"
#include "Frame.h"
#include "SevenCommands.h"
#include "WindowsTestPorts.h"

namespace {

class CommandUnderWine : public testing::TestWithParam<TCommandCase> {
 protected:
  CommandUnderWine() {
    Log.Attach(Driver);
    Driver.FPortNumber = static_cast<uint8_t>(DispenserPort());
  }

  TDispenser Driver;
  TReportLog Log;
};

TEST_P(CommandUnderWine, FullLog) {
  const TCommandCase& Case = GetParam();
  ASSERT_TRUE(Driver.OpenPort()) << testing::PrintToString(Log.Reports);
  ASSERT_TRUE(Case.Run(Driver));
  const std::vector<uint8_t> Reply = BuildReplyFrame(Case.ReplyPayload);
  EXPECT_EQ(Log.Reports, (std::vector<TReport>{Case.Outgoing,
                                               {150, "<-ASC"},
                                               {2, HexDump(Reply.data(), Reply.size())},
                                               {211, "->ASC"},
                                               Case.Result,
                                               {110, "Error couse: Good"}}));
}

INSTANTIATE_TEST_SUITE_P(Simulator, CommandUnderWine, testing::ValuesIn(SevenCommands()), CommandName);

// The port is opened as \\.\COMN: the short "COMN:" form reaches ports 1
// to 9 only.
TEST(DriverUnderWine, PortNumbersAboveNineOpenAndOpenAgainAfterClose) {
  TDispenser Driver;
  TReportLog Log;
  Log.Attach(Driver);
  Driver.FPortNumber = static_cast<uint8_t>(DispenserPort());
  ASSERT_GT(Driver.FPortNumber, 9) << "the port host must serve a two-digit port here";
  EXPECT_TRUE(Driver.OpenPort());
  Driver.ClosePort();
  EXPECT_TRUE(Driver.OpenPort());
  EXPECT_TRUE(Log.Reports.empty()) << testing::PrintToString(Log.Reports);
}

TEST(DriverUnderWine, ReadPortWithNothingWaitingGivesAnEmptyDump) {
  TDispenser Driver;
  TReportLog Log;
  Log.Attach(Driver);
  Driver.FPortNumber = static_cast<uint8_t>(DispenserPort());
  ASSERT_TRUE(Driver.OpenPort());
  Driver.ReadPort();
  EXPECT_EQ(Log.Reports, (std::vector<TReport>{{1, ""}}));
}

}  // namespace
