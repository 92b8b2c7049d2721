// The termios serial service over real pseudo-terminals: the slave is the
// port, published in a temporary COM port map; the master plays the device.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

#include "ComPortMap.h"
#include "ForeignHandleContract.h"
#include "LinuxSerialService.h"
#include "PseudoTerminal.h"
#include "TemporaryConfigHome.h"

namespace {

using std::chrono::milliseconds;
using TSteady = std::chrono::steady_clock;
using THandle = TSerialService::THandle;

constexpr TLineSettings kLine{9600, 8, 0, 0, TLineFlag::Binary};
constexpr TTimeouts kPortTimeouts{300, 0, 400, 0, 400};
// Generous: long enough for a loaded machine, short against a hang.
constexpr milliseconds kArrival{2000};

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> List) { return List; }

std::vector<uint8_t> Counting(std::size_t Count) {
  std::vector<uint8_t> Result(Count);
  std::iota(Result.begin(), Result.end(), uint8_t{0});
  return Result;
}

int64_t MillisecondsSince(TSteady::time_point Start) {
  return std::chrono::duration_cast<milliseconds>(TSteady::now() - Start).count();
}

int64_t ThreadCpuMicroseconds() {
  rusage Usage{};
  ::getrusage(RUSAGE_THREAD, &Usage);
  return (Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) * 1000000LL + Usage.ru_utime.tv_usec +
         Usage.ru_stime.tv_usec;
}

std::size_t OpenDescriptorCount() {
  const auto Entries = std::filesystem::directory_iterator("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(Entries), end(Entries)));
}

bool IsExclusive(int Descriptor) {
  int Exclusive = 0;
  return ::ioctl(Descriptor, TIOCGEXCL, &Exclusive) == 0 && Exclusive != 0;
}

class LinuxSerialServiceTest : public testing::Test {
 protected:
  static constexpr unsigned kPortNumber = 7;
  static constexpr const char* kPortName = "Com7:";

  void SetUp() override { Home.MapPort(kPortNumber, Pty.SlavePath()); }

  // The port opened and configured as the driver does it.
  THandle OpenConfigured() {
    const THandle Handle = Service.Open(kPortName);
    EXPECT_NE(Handle, TSerialService::kInvalidHandle);
    EXPECT_TRUE(Service.SetupQueues(Handle, 256, 256));
    EXPECT_TRUE(Service.SetLineSettings(Handle, kLine));
    EXPECT_TRUE(Service.SetTimeouts(Handle, kPortTimeouts));
    return Handle;
  }

  std::vector<uint8_t> ReadOnce(THandle Handle, uint32_t Count, bool& Ok) {
    std::vector<uint8_t> Buffer(Count);
    uint32_t Read = 0;
    Ok = Service.Read(Handle, Buffer.data(), Count, Read);
    Buffer.resize(Read);
    return Buffer;
  }

  TPseudoTerminal Pty;
  TTemporaryConfigHome Home;
  TLinuxSerialService Service;
};

TEST_F(LinuxSerialServiceTest, HeldPortCannotBeOpenedAgainUntilClosed) {
  const THandle Handle = Service.Open(kPortName);
  ASSERT_NE(Handle, TSerialService::kInvalidHandle);
  EXPECT_TRUE(IsExclusive(Pty.Slave()));
  EXPECT_EQ(Service.Open(kPortName), TSerialService::kInvalidHandle);
  TLinuxSerialService OtherService;
  EXPECT_EQ(OtherService.Open(kPortName), TSerialService::kInvalidHandle);

  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    TLinuxSerialService OtherProgram;
    ::_exit(OtherProgram.Open(kPortName) == TSerialService::kInvalidHandle ? 0 : 1);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "another program opened the held port";

  Service.Close(Handle);
  EXPECT_FALSE(IsExclusive(Pty.Slave()));
  const THandle Again = OtherService.Open(kPortName);
  EXPECT_NE(Again, TSerialService::kInvalidHandle);
  OtherService.Close(Again);
}

TEST_F(LinuxSerialServiceTest, RefusedPortsLeaveNoDescriptorOpen) {
  const THandle Held = Service.Open(kPortName);
  ASSERT_NE(Held, TSerialService::kInvalidHandle);
  const std::string Ports = Home.PortsDirectory();
  std::ofstream(ComPortMapEntry(Ports, 8)).put('x');
  Home.MapPort(9, Home.Root() + "/unplugged-adapter");
  Home.MapPort(10, "/dev/null");

  const struct {
    const char* Why;
    const char* DeviceName;
  } kRefused[] = {
      {"held by this program", kPortName},
      {"a plain file", "Com8:"},
      {"link to a device that is gone", "Com9:"},
      {"a device that is no terminal", "Com10:"},
      {"unmapped and no such ttyS", "Com201:"},
      {"port number 0", "Com0:"},
      {"port number above 255", "Com256:"},
      {"no colon", "Com7"},
  };
  const std::size_t Before = OpenDescriptorCount();
  for (const auto& Case : kRefused) {
    SCOPED_TRACE(Case.Why);
    EXPECT_EQ(Service.Open(Case.DeviceName), TSerialService::kInvalidHandle);
    EXPECT_EQ(OpenDescriptorCount(), Before);
  }
}

TEST_F(LinuxSerialServiceTest, MapUnderHomeWhenXdgConfigHomeUnset) {
  TTemporaryConfigHome HomeOnly(TTemporaryConfigHome::TVia::Home);
  HomeOnly.MapPort(3, Pty.SlavePath());
  const THandle Handle = Service.Open("Com3:");
  EXPECT_NE(Handle, TSerialService::kInvalidHandle);
}

TEST_F(LinuxSerialServiceTest, ConfiguresRawLineWithoutFlowControl) {
  const THandle Handle = Service.Open(kPortName);
  ASSERT_NE(Handle, TSerialService::kInvalidHandle);
  // The driver asks for DTR and RTS off; a pseudo-terminal has no modem
  // lines, and that step is skipped rather than failed, also when asked on.
  ASSERT_TRUE(Service.SetLineSettings(Handle, kLine));
  termios Terminal{};
  ASSERT_EQ(::tcgetattr(Pty.Slave(), &Terminal), 0);
  EXPECT_EQ(::cfgetospeed(&Terminal), B9600);
  EXPECT_EQ(::cfgetispeed(&Terminal), B9600);
  EXPECT_EQ(Terminal.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_EQ(Terminal.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(Terminal.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
  EXPECT_EQ(Terminal.c_iflag & (IXON | IXOFF | IXANY | INPCK | ICRNL | ISTRIP), 0u);
  EXPECT_EQ(Terminal.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(Terminal.c_oflag & OPOST, 0u);
  EXPECT_EQ(Terminal.c_cc[VMIN], 0);
  EXPECT_EQ(Terminal.c_cc[VTIME], 0);
  TLineSettings Read;
  ASSERT_TRUE(Service.GetLineSettings(Handle, Read));
  EXPECT_EQ(Read.BaudRate, 9600u);
  EXPECT_EQ(Read.ByteSize, 8);
  EXPECT_EQ(Read.Parity, 0);
  EXPECT_EQ(Read.StopBits, 0);
  EXPECT_EQ(Read.Flags, TLineFlag::Binary);
  EXPECT_TRUE(Service.SetLineSettings(Handle, {9600, 8, 0, 0, TLineFlag::Binary | TLineFlag::DtrOn | TLineFlag::RtsOn}));
}

TEST_F(LinuxSerialServiceTest, ReadReturnsAtOnceWhenAllBytesAreThere) {
  const THandle Handle = OpenConfigured();
  Pty.WriteMaster(Bytes({0x06, 0x01, 0x50, 0x02, 0x46}));
  ASSERT_TRUE(Pty.WaitForInput(5, kArrival));
  bool Ok = false;
  const auto Start = TSteady::now();
  EXPECT_EQ(ReadOnce(Handle, 1, Ok), Bytes({0x06}));
  EXPECT_TRUE(Ok);
  EXPECT_EQ(ReadOnce(Handle, 4, Ok), Bytes({0x01, 0x50, 0x02, 0x46}));
  EXPECT_TRUE(Ok);
  // Far below the 300 ms interval: neither read waited for a time-out.
  EXPECT_LT(MillisecondsSince(Start), 250);
}

TEST_F(LinuxSerialServiceTest, ReadWithNothingWaitingEndsAtTotalTimeout) {
  const THandle Handle = OpenConfigured();
  bool Ok = false;
  const auto Start = TSteady::now();
  EXPECT_TRUE(ReadOnce(Handle, 256, Ok).empty());
  EXPECT_TRUE(Ok) << "a time-out is no failure";
  EXPECT_GE(MillisecondsSince(Start), 399);
  EXPECT_LT(MillisecondsSince(Start), 3000);
}

TEST_F(LinuxSerialServiceTest, PauseInsideBurstEndsReadAtTheGap) {
  const THandle Handle = OpenConfigured();
  // The device's own pause inside a reply; the test waits on the bytes.
  std::thread Device([this] {
    Pty.WriteMaster(Bytes({1, 2, 3}));
    std::this_thread::sleep_for(milliseconds(350));
    Pty.WriteMaster(Bytes({4, 5, 6}));
  });
  bool Ok = false;
  const auto Start = TSteady::now();
  EXPECT_EQ(ReadOnce(Handle, 14, Ok), Bytes({1, 2, 3}));
  EXPECT_TRUE(Ok);
  EXPECT_GE(MillisecondsSince(Start), 299);
  ASSERT_TRUE(Pty.WaitForInput(3, kArrival));
  EXPECT_EQ(ReadOnce(Handle, 3, Ok), Bytes({4, 5, 6}));
  Device.join();
}

TEST_F(LinuxSerialServiceTest, IntervalCountsFromTheLastBytesArrival) {
  const THandle Handle = OpenConfigured();
  // Two bytes early in a read of 256: the read ends 300 ms after the second
  // (about 320 ms in), so a byte that comes 360 ms after the second belongs
  // to the next read. A read that took the second byte late would still be
  // open then, until its 400 ms total.
  std::thread Device([this] {
    std::this_thread::sleep_for(milliseconds(10));
    Pty.WriteMaster({1});
    std::this_thread::sleep_for(milliseconds(10));
    Pty.WriteMaster({2});
    std::this_thread::sleep_for(milliseconds(360));
    Pty.WriteMaster({3});
  });
  bool Ok = false;
  EXPECT_EQ(ReadOnce(Handle, 256, Ok), Bytes({1, 2}));
  EXPECT_TRUE(Ok);
  Device.join();
  ASSERT_TRUE(Pty.WaitForInput(1, kArrival));
  EXPECT_EQ(ReadOnce(Handle, 256, Ok), Bytes({3}));
}

TEST_F(LinuxSerialServiceTest, TrickleEndsReadAtTotalTimeout) {
  const THandle Handle = OpenConfigured();
  // One byte every 100 ms never trips the interval; the total ends the read.
  std::thread Device([this] {
    for (uint8_t Byte = 1; Byte <= 8; ++Byte) {
      Pty.WriteMaster({Byte});
      std::this_thread::sleep_for(milliseconds(100));
    }
  });
  bool Ok = false;
  const auto Start = TSteady::now();
  const auto First = ReadOnce(Handle, 14, Ok);
  const int64_t Elapsed = MillisecondsSince(Start);
  Device.join();
  EXPECT_TRUE(Ok);
  EXPECT_GE(Elapsed, 399);
  EXPECT_FALSE(First.empty());
  EXPECT_LT(First.size(), 8u);
  ASSERT_TRUE(Pty.WaitForInput(8 - First.size(), kArrival));
  auto All = First;
  const auto Rest = ReadOnce(Handle, 14, Ok);
  All.insert(All.end(), Rest.begin(), Rest.end());
  EXPECT_EQ(All, Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(LinuxSerialServiceTest, MoreThanAReadHoldsStaysQueuedForTheNext) {
  const THandle Handle = OpenConfigured();
  const auto Sent = Counting(300);
  Pty.WriteMaster(Sent);
  ASSERT_TRUE(Pty.WaitForInput(300, kArrival));
  uint32_t Waiting = 0;
  ASSERT_TRUE(Service.ClearErrors(Handle, Waiting));
  EXPECT_EQ(Waiting, 300u);
  bool Ok = false;
  const auto First = ReadOnce(Handle, 256, Ok);
  EXPECT_TRUE(Ok);
  EXPECT_EQ(First, std::vector<uint8_t>(Sent.begin(), Sent.begin() + 256));
  ASSERT_TRUE(Service.ClearErrors(Handle, Waiting));
  EXPECT_EQ(Waiting, 44u);
  EXPECT_EQ(ReadOnce(Handle, 256, Ok), std::vector<uint8_t>(Sent.begin() + 256, Sent.end()));
  EXPECT_TRUE(Ok);
}

TEST_F(LinuxSerialServiceTest, PurgeDropsWaitingInput) {
  const THandle Handle = OpenConfigured();
  Pty.WriteMaster(Bytes({0xAA, 0xBB, 0xCC}));
  ASSERT_TRUE(Pty.WaitForInput(3, kArrival));
  ASSERT_TRUE(Service.Purge(Handle));
  uint32_t Waiting = 99;
  ASSERT_TRUE(Service.ClearErrors(Handle, Waiting));
  EXPECT_EQ(Waiting, 0u);
  // The line still works after the purge: only the stale bytes went.
  Pty.WriteMaster(Bytes({0x06}));
  ASSERT_TRUE(Pty.WaitForInput(1, kArrival));
  bool Ok = false;
  EXPECT_EQ(ReadOnce(Handle, 1, Ok), Bytes({0x06}));
}

TEST_F(LinuxSerialServiceTest, WriteHandsAllBytesOver) {
  const THandle Handle = OpenConfigured();
  const auto Frame = Bytes({0x04, 0x50, 0x02, 0x45, 0x30, 0x35, 0x03, 0x15});
  uint32_t Written = 0;
  ASSERT_TRUE(Service.Write(Handle, Frame.data(), static_cast<uint32_t>(Frame.size()), Written));
  EXPECT_EQ(Written, Frame.size());
  EXPECT_EQ(Pty.ReadMaster(Frame.size(), kArrival), Frame);
}

TEST_F(LinuxSerialServiceTest, WriteToFullLineEndsAtTimeoutWithCountWritten) {
  const THandle Handle = OpenConfigured();
  // Nobody reads the master: the line's buffers fill and the write waits
  // out its time-out.
  const std::vector<uint8_t> Flood(1 << 20, 0x55);
  uint32_t Written = 0;
  const auto Start = TSteady::now();
  ASSERT_TRUE(Service.Write(Handle, Flood.data(), static_cast<uint32_t>(Flood.size()), Written));
  EXPECT_GE(MillisecondsSince(Start), 399);
  EXPECT_GT(Written, 0u);
  EXPECT_LT(Written, Flood.size());
}

TEST_F(LinuxSerialServiceTest, LostDeviceFailsAfterTheTimeoutWithoutSpinning) {
  const THandle Handle = OpenConfigured();
  Pty.CloseMaster();
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    const int64_t CpuBefore = ThreadCpuMicroseconds();
    const auto Start = TSteady::now();
    bool Ok = true;
    EXPECT_TRUE(ReadOnce(Handle, 14, Ok).empty());
    EXPECT_FALSE(Ok);
    const int64_t Elapsed = MillisecondsSince(Start);
    EXPECT_GE(Elapsed, 399) << "a failing read returned at once";
    EXPECT_LT(Elapsed, 3000);
    // A busy loop would burn about as much CPU as the wall time it took.
    EXPECT_LT(ThreadCpuMicroseconds() - CpuBefore, Elapsed * 1000 / 2);
  }
  uint32_t Count = 0;
  EXPECT_FALSE(Service.ClearErrors(Handle, Count));
  const uint8_t Ack = 0x06;
  EXPECT_FALSE(Service.Write(Handle, &Ack, 1, Count));
  Service.Close(Handle);
}

TEST_F(LinuxSerialServiceTest, DeviceIsGoneOnlyOnceTheFarSideHasClosed) {
  const THandle Handle = OpenConfigured();
  bool Ok = false;
  EXPECT_TRUE(ReadOnce(Handle, 1, Ok).empty());
  EXPECT_TRUE(Ok);
  EXPECT_FALSE(Service.DeviceGone(Handle)) << "a silent device is not a gone one";
  Pty.CloseMaster();
  EXPECT_TRUE(Service.DeviceGone(Handle));
  EXPECT_FALSE(Service.DeviceGone(Handle + 1000)) << "a handle the service does not hold has no device";
  Service.Close(Handle);
}

TEST_F(LinuxSerialServiceTest, BytesThatCameBeforeALossAreDeliveredFirst) {
  const THandle Handle = OpenConfigured();
  // The device sends part of a reply and goes away once the port has taken
  // it (closing the master drops whatever the port has not read yet). The
  // bytes reach the port's queue a little after the write, so they are
  // waited for first: an empty queue then means the read has taken them.
  Pty.WriteMaster(Bytes({0x01, 0x50, 0x02}));
  ASSERT_TRUE(Pty.WaitForInput(3, kArrival));
  std::thread Device([this] {
    for (int Waiting = 1; Waiting != 0;) {
      ::poll(nullptr, 0, 1);
      if (::ioctl(Pty.Slave(), FIONREAD, &Waiting) != 0) break;
    }
    Pty.CloseMaster();
  });
  bool Ok = false;
  EXPECT_EQ(ReadOnce(Handle, 14, Ok), Bytes({0x01, 0x50, 0x02}));
  EXPECT_TRUE(Ok);
  Device.join();
  const auto Start = TSteady::now();
  EXPECT_TRUE(ReadOnce(Handle, 14, Ok).empty());
  EXPECT_FALSE(Ok);
  EXPECT_GE(MillisecondsSince(Start), 399);
}

TEST_F(LinuxSerialServiceTest, UnknownOrClosedHandlesFailAtOnce) {
  const THandle Closed = Service.Open(kPortName);
  ASSERT_NE(Closed, TSerialService::kInvalidHandle);
  Service.Close(Closed);
  Service.Close(Closed);
  // The fixture's own slave is a live terminal this service never opened.
  for (const THandle Handle : {TSerialService::kInvalidHandle, Closed, Pty.Slave(), 4242})
    ExpectEveryCallFailsOn(Service, Handle);
}

}  // namespace
