// The driver with the Linux serial service against the virtual dispenser on
// a real pseudo-terminal, published as COM2 in a temporary port map. Real
// time: each test takes well under a few seconds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "ComPortMap.h"
#include "Frame.h"
#include "OrdinaryUser.h"
#include "PortLink.h"
#include "PtyDispenserHost.h"
#include "SerialDevice.h"
#include "SevenCommands.h"
#include "TemporaryConfigHome.h"
#include "WireHelpers.h"

namespace {

using namespace std::chrono_literals;
using TSteady = std::chrono::steady_clock;

constexpr unsigned kPort = 2;
const TReport kOpenFailed{100, "Не удалось открыть COM порт"};

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> Parts) {
  std::vector<uint8_t> Bytes;
  for (const auto& Part : Parts) Bytes.insert(Bytes.end(), Part.begin(), Part.end());
  return Bytes;
}

std::string Dump(const std::vector<uint8_t>& Bytes) { return HexDump(Bytes.data(), Bytes.size()); }

class PseudoTerminalBench {
 protected:
  PseudoTerminalBench() {
    Log.Attach(Driver);
    Driver.FPortNumber = kPort;
  }

  // Both directions once the device has taken the host's last answer.
  std::vector<uint8_t> Sent(TDirection Direction) {
    EXPECT_TRUE(Host.WaitUntilIdle(3s));
    return BytesSent(Host.Wire(), Direction);
  }

  TTemporaryConfigHome Home;
  TPtyDispenserHost Host;
  TPortLink Link{ComPortMapEntry(ComPortMapDirectory(), kPort), Host.SlavePath()};
  TDispenser Driver;
  TReportLog Log;
};

class CommandOnPseudoTerminal : public PseudoTerminalBench, public testing::TestWithParam<TCommandCase> {};

TEST_P(CommandOnPseudoTerminal, FullLogAndWireBytes) {
  const TCommandCase& Case = GetParam();
  ASSERT_TRUE(Driver.OpenPort());
  ASSERT_TRUE(Case.Run(Driver));
  const std::vector<uint8_t> Reply = BuildReplyFrame(Case.ReplyPayload);
  EXPECT_EQ(
      Log.Reports,
      (std::vector<TReport>{
          Case.Outgoing, {150, "<-ASC"}, {2, Dump(Reply)}, {211, "->ASC"}, Case.Result, {110, "Error couse: Good"}}));
  EXPECT_EQ(Sent(TDirection::HostToDevice), Joined({Case.Frame, {Wire::kAck}}));
  EXPECT_EQ(Sent(TDirection::DeviceToHost), Joined({{Wire::kAck}, Reply}));
}

INSTANTIATE_TEST_SUITE_P(Simulator, CommandOnPseudoTerminal, testing::ValuesIn(SevenCommands()), CommandName);

class PseudoTerminal : public PseudoTerminalBench, public testing::Test {};

TEST_F(PseudoTerminal, PortIsHeldByOneDriverAtATime) {
  ASSERT_TRUE(Driver.OpenPort());
  TDispenser Second;
  TReportLog SecondLog;
  SecondLog.Attach(Second);
  Second.FPortNumber = kPort;
  EXPECT_FALSE(Second.OpenPort());
  EXPECT_EQ(SecondLog.Reports, std::vector<TReport>{kOpenFailed});
  Driver.ClosePort();
  EXPECT_TRUE(Second.OpenPort()) << "free again once the first driver let go";
}

// A pseudo-terminal has no modem lines: the open skips the DTR/RTS step and
// the line is set up all the same.
TEST_F(PseudoTerminal, OpensWithoutModemLinesAndSetsTheLineUp) {
  ASSERT_TRUE(Driver.OpenPort());
  EXPECT_TRUE(Log.Reports.empty());
  const termios Settings = Host.SlaveSettings();
  EXPECT_EQ(cfgetospeed(&Settings), B9600);
  EXPECT_EQ(Settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(Settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(Settings.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(Settings.c_lflag & (ICANON | ECHO), 0u);
}

TEST_F(PseudoTerminal, ReadPortWithNothingWaitingGivesAnEmptyDumpAfterTheTotalTimeout) {
  ASSERT_TRUE(Driver.OpenPort());
  const auto Start = TSteady::now();
  Driver.ReadPort();
  const auto Took = TSteady::now() - Start;
  EXPECT_EQ(Log.Reports, (std::vector<TReport>{{1, ""}}));
  EXPECT_GE(Took, 390ms);
  EXPECT_LT(Took, 2s);
}

TEST_F(PseudoTerminal, ReadPortTakesTheFirst256BytesAndLeavesTheRest) {
  ASSERT_TRUE(Driver.OpenPort());
  std::vector<uint8_t> Noise(300);
  for (size_t i = 0; i < Noise.size(); ++i) Noise[i] = static_cast<uint8_t>(i * 7);
  Host.SendUnprompted(Noise);
  ASSERT_TRUE(Host.WaitUntilIdle(3s));
  Driver.ReadPort();
  Driver.ReadPort();
  ASSERT_EQ(Log.Reports.size(), 2u);
  EXPECT_EQ(Log.Reports[0], (TReport{1, Dump({Noise.begin(), Noise.begin() + 256})}));
  EXPECT_EQ(Log.Reports[1], (TReport{1, Dump({Noise.begin() + 256, Noise.end()})}));
}

TEST_F(PseudoTerminal, ReplySplitByA350msPauseIsJoinedIntoOne) {
  ASSERT_TRUE(Driver.OpenPort());
  Host.Inject(TFault::SplitReplies(1, 4, 350ms));
  ASSERT_TRUE(Driver.GetStatus());
  EXPECT_EQ(Log.Codes(), (std::vector<int32_t>{209, 150, 2, 211, 303, 110}));
  EXPECT_EQ(Log.Reports[2], (TReport{2, Dump(BuildReplyFrame(SevenCommands()[0].ReplyPayload))}));
  EXPECT_EQ(Sent(TDirection::HostToDevice), Joined({SevenCommands()[0].Frame, {Wire::kAck}}));
}

TEST_F(PseudoTerminal, NakThenAck) {
  ASSERT_TRUE(Driver.OpenPort());
  Host.Inject(TFault::NakFrames(1));
  ASSERT_TRUE(Driver.GetStatus());
  EXPECT_EQ(Log.Codes(), (std::vector<int32_t>{209, 151, 150, 2, 211, 303, 110}));
  const std::vector<uint8_t>& Frame = SevenCommands()[0].Frame;
  EXPECT_EQ(Sent(TDirection::HostToDevice), Joined({Frame, Frame, {Wire::kAck}}));
  EXPECT_EQ(Sent(TDirection::DeviceToHost),
            Joined({{Wire::kNak, Wire::kAck}, BuildReplyFrame(SevenCommands()[0].ReplyPayload)}));
  Host.WithDevice([](TVirtualDispenser& Device) {
    EXPECT_EQ(Device.Executed().Items(), std::vector<uint8_t>{Wire::Command::Status})
        << "the NAKed frame was not carried out";
  });
}

TEST_F(PseudoTerminal, BadBlockCheckThenAGoodResend) {
  ASSERT_TRUE(Driver.OpenPort());
  Host.Inject(TFault::BadBlockChecks(1));
  ASSERT_TRUE(Driver.GetStatus());
  EXPECT_EQ(Log.Codes(), (std::vector<int32_t>{209, 150, 2, 212, 2, 211, 303, 110}));
  EXPECT_NE(Log.Reports[2], Log.Reports[4]);
  EXPECT_EQ(Log.Reports[4], (TReport{2, Dump(BuildReplyFrame(SevenCommands()[0].ReplyPayload))}));
  EXPECT_EQ(Sent(TDirection::HostToDevice), Joined({SevenCommands()[0].Frame, {Wire::kNak, Wire::kAck}}));
}

TEST_F(PseudoTerminal, StaleBytesArePurgedBeforeASend) {
  ASSERT_TRUE(Driver.OpenPort());
  Host.SendUnprompted({0x06, 0x01, 0x50, 0x02});  // would pass for an ACK and a reply's start
  ASSERT_TRUE(Host.WaitUntilIdle(3s));
  ASSERT_TRUE(Driver.GetStatus());
  EXPECT_EQ(Log.Codes(), (std::vector<int32_t>{209, 150, 2, 211, 303, 110}));
  EXPECT_EQ(Log.Reports[2], (TReport{2, Dump(BuildReplyFrame(SevenCommands()[0].ReplyPayload))}));
}

// Opens the port as the driver does and leaves without closing it, as a
// host that is killed does: the exclusive flag it set stays behind.
std::string OpenAndLeave(const std::string& Path) {
  const auto* Leaked = new TSerialDevice(TSerialDevice::Open(Path));
  return Leaked->IsOpen() ? "opened" : "refused, errno " + std::to_string(Leaked->OpenError());
}

// Opens the port as the driver does and, while holding it, lets a second
// program try: once with a plain open, once as the driver.
std::string OpenAndLetASecondProgramTry(const std::string& Path) {
  const TSerialDevice Port = TSerialDevice::Open(Path);
  if (!Port.IsOpen()) return "refused, errno " + std::to_string(Port.OpenError());
  return "opened; second program: " + RunAsOrdinaryUser([&] {
           const int Plain = ::open(Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
           const std::string PlainOpen = Plain >= 0 ? "opened" : errno == EBUSY ? "busy" : std::to_string(errno);
           return "plain open " + PlainOpen + ", driver " + (TSerialDevice::Open(Path).IsOpen() ? "opened" : "refused");
         });
}

// The exclusive flag lives with the pseudo-terminal, and root ignores it:
// shown by ordinary users, who own the port as they would when they run
// kesmar-sim themselves.
TEST_F(PseudoTerminal, PortReopensAfterAHostLeftWithoutClosingItAndStaysExclusiveDuringASession) {
  const std::string Path = Host.SlavePath();
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(Path.c_str(), ::getpwnam("nobody")->pw_uid, static_cast<gid_t>(-1)), 0);
  }
  ASSERT_EQ(RunAsOrdinaryUser([&] { return OpenAndLeave(Path); }), "opened");
  ASSERT_TRUE(Host.WaitUntilHostsGone(1, 3s));
  EXPECT_EQ(RunAsOrdinaryUser([&] { return OpenAndLetASecondProgramTry(Path); }),
            "opened; second program: plain open busy, driver refused");
  ASSERT_TRUE(Host.WaitUntilHostsGone(2, 3s)) << "the second program's opens failed";
  EXPECT_EQ(RunAsOrdinaryUser([&] { return OpenAndLeave(Path); }), "opened") << "and again after a clean close";
}

TEST_F(PseudoTerminal, StoppedHostIsALostDeviceToTheDriver) {
  ASSERT_TRUE(Driver.OpenPort());
  ASSERT_TRUE(Driver.GetStatus());
  Host.Stop();
  Log.Reports.clear();
  EXPECT_FALSE(Driver.GetStatus());
  ASSERT_EQ(Log.Reports.size(), 2u);
  EXPECT_EQ(Log.Reports[1].Code, 102) << Log.Reports[1];
  Host.Stop();  // a second stop does nothing
}

}  // namespace
