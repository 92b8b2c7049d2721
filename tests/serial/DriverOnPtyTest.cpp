// The driver over the machine's serial layer on a real pseudo-terminal, with
// a test thread playing the device at the master: what the line's timing
// and a device that goes away mean for a whole command.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "Dispenser.h"
#include "Frame.h"
#include "PseudoTerminal.h"
#include "Report.h"
#include "TemporaryConfigHome.h"

namespace {

using namespace std::chrono_literals;
using TBytes = std::vector<uint8_t>;

constexpr unsigned kPortNumber = 5;
const TBytes kStatusFrame{0x04, 0x50, 0x02, 0x46, 0x03, 0x13};
constexpr std::chrono::milliseconds kArrival{2000};

TBytes StatusReply() {
  const TBytes Body{0x01, 0x50, 0x02, 'F', 0x00, '0', 0x0A, 0x00, 0x03};
  TBuffer Buffer{};
  std::copy(Body.begin(), Body.end(), Buffer.begin());
  TBytes Reply = Body;
  Reply.push_back(CalcBcc(Buffer, static_cast<uint8_t>(Body.size())));
  return Reply;
}

std::vector<int32_t> Codes(const std::vector<TReport>& Log) {
  std::vector<int32_t> Result;
  for (const TReport& Line : Log) Result.push_back(Line.Code);
  return Result;
}

class DriverOnPty : public testing::Test {
 protected:
  void SetUp() override {
    Home.MapPort(kPortNumber, Pty.SlavePath());
    Driver.OnMessage = [this](int32_t Code, const std::string& Text) { Log.push_back({Code, Text}); };
    Driver.FPortNumber = kPortNumber;
    ASSERT_TRUE(Driver.OpenPort());
  }

  // Takes the host's frame and answers it with ACK.
  void AckTheFrame() {
    ASSERT_EQ(Pty.ReadMaster(kStatusFrame.size(), kArrival), kStatusFrame);
    Pty.WriteMaster({0x06});
  }

  // Sends Bytes a byte at a time, about at the line's pace.
  void Paced(const TBytes& Bytes) {
    for (const uint8_t Byte : Bytes) {
      Pty.WriteMaster({Byte});
      std::this_thread::sleep_for(1ms);
    }
  }

  TPseudoTerminal Pty;
  TTemporaryConfigHome Home;
  TDispenser Driver;
  std::vector<TReport> Log;
};

TEST_F(DriverOnPty, ReplyWithAPauseLongerThanTheIntervalIsAskedForAgain) {
  // The pause after the 3rd byte cuts the first read; the next read takes the
  // rest with the bytes that follow, so the block check fails and the host
  // must NAK. The device then sends the reply again, whole.
  const TBytes Reply = StatusReply();
  std::thread Device([&] {
    AckTheFrame();
    Paced(TBytes(Reply.begin(), Reply.begin() + 3));
    std::this_thread::sleep_for(340ms);
    Paced(TBytes(Reply.begin() + 3, Reply.end()));
    Paced({0x55, 0x55, 0x55});
    EXPECT_EQ(Pty.ReadMaster(1, kArrival), TBytes{0x15}) << "the cut reply was taken";
    Pty.WriteMaster(Reply);
    EXPECT_EQ(Pty.ReadMaster(1, kArrival), TBytes{0x06});
  });
  EXPECT_TRUE(Driver.GetStatus());
  Device.join();
  EXPECT_EQ(Codes(Log), (std::vector<int32_t>{209, 150, 2, 212, 2, 211, 303, 110}));
}

// A device that hangs up after its ACK: before any of its reply, or once
// part of it has come, which the log shows before the loss.
struct THangUpCase {
  const char* Name;
  TBytes Sent;  // of the reply, before the hang-up
  std::vector<TReport> Log;
};

void PrintTo(const THangUpCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TReport kReadFailed{102, "Не удалось прочитать ответ из порта"};

const THangUpCase kHangUps[] = {
    {"DuringTheReplyWait", {}, {{209, "->STATUS"}, {150, "<-ASC"}, kReadFailed}},
    {"AsPartOfTheReplyComes",
     {0x01, 0x50, 0x02, 0x46},
     {{209, "->STATUS"}, {150, "<-ASC"}, {2, " 1 50 2 46"}, kReadFailed}},
};

class DriverOnPtyHangUp : public DriverOnPty, public testing::WithParamInterface<THangUpCase> {};

// That the read under way ends at the hang-up itself, not at its time-out,
// is shown in virtual time (ExchangeTest's hang-up rows): on a real terminal
// the hang-up can fall just before the next read starts.
TEST_P(DriverOnPtyHangUp, EndsTheCommandShowingWhatCame) {
  // The driver tells each look at its reply deadline: the first comes after
  // the ACK, the next once a read has taken the reply's first part and
  // waited out the interval after it. The line hangs up during the read after.
  const int Looks = GetParam().Sent.empty() ? 1 : 2;
  std::promise<void> Looked;
  int Seen = 0;
  Driver.OnWait = [&](const TWaitReport& Report) {
    if (Report.Step == TDriverStep::AwaitingReply && ++Seen == Looks) Looked.set_value();
  };
  std::thread Device([&] {
    AckTheFrame();
    Paced(GetParam().Sent);
    Looked.get_future().wait();
    Pty.CloseMaster();
  });
  // A lost device counted as a silent one would take three attempts of 61 s.
  auto Result = std::async(std::launch::async, [&] { return Driver.GetStatus(); });
  ASSERT_EQ(Result.wait_for(30s), std::future_status::ready) << "the command waited out its attempts";
  EXPECT_FALSE(Result.get());
  Device.join();
  EXPECT_EQ(Log, GetParam().Log);
}

INSTANTIATE_TEST_SUITE_P(DriverOnPty, DriverOnPtyHangUp, testing::ValuesIn(kHangUps),
                         [](const testing::TestParamInfo<THangUpCase>& Info) { return Info.param.Name; });

TEST_F(DriverOnPty, StopRequestEndsTheReplyWaitAndSendsNothingMore) {
  std::promise<void> Acked;
  std::thread Device([&] {
    AckTheFrame();
    Acked.set_value();
  });
  auto Result = std::async(std::launch::async, [&] { return Driver.GetStatus(); });
  Acked.get_future().wait();
  Device.join();
  Driver.RequestStop();
  ASSERT_EQ(Result.wait_for(30s), std::future_status::ready) << "the stop was not seen";
  EXPECT_FALSE(Result.get());
  EXPECT_EQ(Log.back(), (TReport{312, "Command abandoned: stopped before its reply came"}));
  EXPECT_EQ(Codes(Log), (std::vector<int32_t>{209, 150, 312}));
  EXPECT_TRUE(Pty.ReadMaster(1, 100ms).empty()) << "the host answered after the stop";
}

}  // namespace
