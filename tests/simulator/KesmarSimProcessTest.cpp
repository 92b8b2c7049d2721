// kesmar-sim as a program: it publishes its port, serves the driver, cleans
// up on a stop signal, and a driver outlives its sudden death. Its link in
// the port map: KesmarSimLinkTest.cpp.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "ComPortMap.h"
#include "SessionLeaderOpen.h"
#include "SevenCommands.h"
#include "SimProcess.h"
#include "TemporaryConfigHome.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned kPort = 3;

std::string LinkTarget(const std::string& Path) {
  char Buffer[256];
  const ssize_t Length = ::readlink(Path.c_str(), Buffer, sizeof Buffer);
  return Length < 0 ? std::string() : std::string(Buffer, static_cast<size_t>(Length));
}

class KesmarSim : public testing::Test {
 protected:
  std::string Entry() const { return ComPortMapEntry(ComPortMapDirectory(), kPort); }

  // Starts it on kPort and waits for its line; returns the device it names.
  std::string Start(std::vector<std::string> Arguments = {}) {
    Arguments.insert(Arguments.begin(), {"--com", std::to_string(kPort)});
    Sim.emplace(Arguments);
    const std::optional<std::string> Line = Sim->ReadLine(5s);
    const std::string Prefix = "kesmar-sim: COM" + std::to_string(kPort) + " is ";
    if (!Line || !Line->starts_with(Prefix)) {
      ADD_FAILURE() << "printed: " << Line.value_or("nothing");
      return {};
    }
    return Line->substr(Prefix.size());
  }

  // Opens the port; the simulator is killed when the driver reports Code.
  void OpenDriverKillingSimOn(int32_t Code) {
    Log.Attach(Driver);
    Driver.FPortNumber = kPort;
    ASSERT_TRUE(Driver.OpenPort());
    Driver.OnMessage = [this, Code, Logging = Driver.OnMessage](int32_t Reported, const std::string& Text) {
      Logging(Reported, Text);
      if (Reported != Code) return;
      Sim->Signal(SIGKILL);
      Sim->Wait(5s);
    };
  }

  TTemporaryConfigHome Home;
  std::optional<TSimProcess> Sim;
  TDispenser Driver;
  TReportLog Log;
};

class KesmarSimStops : public KesmarSim, public testing::WithParamInterface<int> {};

TEST_P(KesmarSimStops, PublishesItsPortServesAndRemovesTheLinkWhenStopped) {
  const std::string Device = Start();
  ASSERT_TRUE(Device.starts_with("/dev/pts/")) << Device;
  EXPECT_EQ(LinkTarget(Entry()), Device);
  Log.Attach(Driver);
  Driver.FPortNumber = kPort;
  ASSERT_TRUE(Driver.OpenPort());
  EXPECT_TRUE(Driver.DispenseUpper(5));
  EXPECT_EQ(Log.Reports.at(4), (TReport{306, "Upper bills. Withdraw:5 Dispensed:5 Rejected:0"}));
  Driver.ClosePort();

  Sim->Signal(GetParam());
  EXPECT_EQ(Sim->Wait(5s), std::optional<int>(0));
  struct stat Status {};
  EXPECT_NE(::lstat(Entry().c_str(), &Status), 0) << "link removed";
}

INSTANTIATE_TEST_SUITE_P(Simulator, KesmarSimStops, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& Info) {
                           return Info.param == SIGTERM ? "Term" : "Interrupt";
                         });

// A program that opens the port as Wine's server does (a session leader
// without a terminal, without O_NOCTTY) does not take it as its terminal,
// and the port stays one for the driver.
TEST_F(KesmarSim, ItsPortBecomesNoOpenersTerminal) {
  const std::string Device = Start();
  EXPECT_EQ(TakenByASessionLeadersOpen(Device), std::optional<bool>(false));
  Driver.FPortNumber = kPort;
  EXPECT_TRUE(Driver.OpenPort());
  EXPECT_TRUE(Driver.GetStatus());
}

// kesmar-sim --trace | head: when the reader of the trace goes away, the
// simulator stops as on a stop signal and takes its link with it.
TEST_F(KesmarSim, StopsCleanlyWhenTheTraceReaderGoesAway) {
  Start({"--trace"});
  Sim->CloseOutput();
  Driver.FPortNumber = kPort;
  ASSERT_TRUE(Driver.OpenPort());
  Driver.GetStatus();  // its trace lines find no reader
  EXPECT_EQ(Sim->Wait(5s), std::optional<int>(0));
  EXPECT_EQ(LinkTarget(Entry()), "");
}

// kesmar-sim --trace | less, left alone: the trace fills the pipe, yet the
// device answers every command on time, and a stop signal still ends it
// with its link removed.
TEST_F(KesmarSim, AStoppedTraceReaderHoldsUpNeitherTheDeviceNorTheStop) {
  Start({"--trace", "--unpaced"});
  Sim->ShrinkOutputPipe();  // and nothing more is read from it
  Log.Attach(Driver);
  Driver.FPortNumber = kPort;
  ASSERT_TRUE(Driver.OpenPort());
  for (int Command = 0; Command < 200; ++Command) ASSERT_TRUE(Driver.GetStatus()) << "command " << Command;
  Sim->Signal(SIGTERM);
  EXPECT_EQ(Sim->Wait(2s), std::optional<int>(0));
  EXPECT_EQ(LinkTarget(Entry()), "");
}

// The device dies after sending a reply with a bad block check: the driver
// sends its NAK into the void and waits out two short reply attempts.
TEST_F(KesmarSim, KilledInTheMiddleOfAnExchange) {
  Start({"--bad-bcc", "1"});
  OpenDriverKillingSimOn(212);
  EXPECT_FALSE(Driver.GetStatus());
  // The resend is not waited for: a device that is gone sends nothing more.
  EXPECT_EQ(Log.Codes(), (std::vector<int32_t>{209, 150, 2, 212, 102}));
  EXPECT_EQ(Log.Reports.back().Text, "Не удалось прочитать ответ из порта");
}

TEST_F(KesmarSim, KilledBeforeTheFrameIsSent) {
  Start();
  OpenDriverKillingSimOn(209);
  EXPECT_FALSE(Driver.GetStatus());
  ASSERT_EQ(Log.Reports.size(), 2u);
  EXPECT_EQ(Log.Reports[1].Code, 102) << Log.Reports[1];
}

}  // namespace
