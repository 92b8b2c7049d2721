// The termios serial service over real pseudo-terminals: the slave is the
// port, published in a temporary COM port map; the master plays the device.
// What every serial service promises is the serial contract's
// (tests/serial_contract); here, what is the termios service's own.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ComPortMap.h"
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

int64_t MillisecondsSince(TSteady::time_point Start) {
  return std::chrono::duration_cast<milliseconds>(TSteady::now() - Start).count();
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

// Keeping other programs out of a held port is the serial contract's
// (tests/serial_contract); here, the terminal's own exclusive flag.
TEST_F(LinuxSerialServiceTest, ExclusiveFlagIsSetWhileHeldAndClearedOnClose) {
  const THandle Handle = Service.Open(kPortName);
  ASSERT_NE(Handle, TSerialService::kInvalidHandle);
  EXPECT_TRUE(IsExclusive(Pty.Slave()));
  Service.Close(Handle);
  EXPECT_FALSE(IsExclusive(Pty.Slave()));
  TLinuxSerialService OtherService;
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
      {"held by this program", kPortName},        {"a plain file", "Com8:"},
      {"link to a device that is gone", "Com9:"}, {"a device that is no terminal", "Com10:"},
      {"unmapped and no such ttyS", "Com201:"},   {"port number 0", "Com0:"},
      {"port number above 255", "Com256:"},       {"no colon", "Com7"},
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

}  // namespace
