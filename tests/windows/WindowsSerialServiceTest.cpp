// The Windows serial service on a null-modem pair of ports that Wine sees
// as COM ports: the port under test is opened through the service, the far
// end plays the device with plain Windows calls.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ForeignHandleContract.h"
#include "WindowsSerialService.h"
#include "WindowsTestPorts.h"

namespace {

using namespace std::chrono_literals;
using TSteady = std::chrono::steady_clock;
using THandle = TSerialService::THandle;

constexpr TLineSettings kLine{9600, 8, NOPARITY, ONESTOPBIT, TLineFlag::Binary};
constexpr TTimeouts kPortTimeouts{300, 0, 400, 0, 400};

std::string NameOf(unsigned PortNumber) { return "Com" + std::to_string(PortNumber) + ":"; }

class WindowsSerialService : public testing::Test {
 protected:
  // The port opened and configured as the driver does it.
  THandle OpenConfigured() {
    const THandle Handle = Service.Open(NameOf(PortUnderTest()));
    EXPECT_NE(Handle, TSerialService::kInvalidHandle);
    EXPECT_TRUE(Service.SetupQueues(Handle, 256, 256));
    TLineSettings Settings;
    EXPECT_TRUE(Service.GetLineSettings(Handle, Settings));
    EXPECT_TRUE(Service.SetLineSettings(Handle, kLine)) << "a port without modem lines is set up all the same";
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

  // Waits until the port's input queue holds Count bytes.
  bool WaitForWaiting(THandle Handle, uint32_t Count) {
    for (const auto Deadline = TSteady::now() + 2s; TSteady::now() < Deadline; std::this_thread::sleep_for(5ms)) {
      uint32_t Waiting = 0;
      if (Service.ClearErrors(Handle, Waiting) && Waiting >= Count) return true;
    }
    return false;
  }

  TWindowsSerialService Service;
  TFarEnd Far{FarEndPort()};
};

// Holding the port alone is the port driver's work on Windows (CreateFileW
// with no sharing); Wine does not hold a device for one opener, so that is
// not checked here.

TEST_F(WindowsSerialService, OpensAgainAfterClose) {
  ASSERT_TRUE(Far.IsOpen());
  const THandle Handle = OpenConfigured();
  Service.Close(Handle);
  const THandle Again = Service.Open(NameOf(PortUnderTest()));
  EXPECT_NE(Again, TSerialService::kInvalidHandle);
  Service.Close(Again);
}

TEST_F(WindowsSerialService, RefusesNamesThatAreNoPortAndPortsThatAreNotThere) {
  const struct {
    const char* Why;
    std::string DeviceName;
  } kRefused[] = {
      {"no such port", "Com201:"},
      {"port number 0", "Com0:"},
      {"port number above 255", "Com256:"},
      {"no colon", "Com" + std::to_string(PortUnderTest())},
      {"leading zero", "Com0" + std::to_string(PortUnderTest()) + ":"},
  };
  for (const auto& Case : kRefused) {
    SCOPED_TRACE(Case.Why);
    EXPECT_EQ(Service.Open(Case.DeviceName), TSerialService::kInvalidHandle);
  }
}

TEST_F(WindowsSerialService, EveryCallOnAHandleItDidNotOpenFails) {
  const THandle Closed = OpenConfigured();
  Service.Close(Closed);
  for (const THandle Handle : {Closed, TSerialService::kInvalidHandle, THandle{12345}})
    ExpectEveryCallFailsOn(Service, Handle);
}

TEST_F(WindowsSerialService, LineRunsAt9600EightNoneOneWithoutFlowControl) {
  const THandle Handle = OpenConfigured();
  TLineSettings Settings;
  ASSERT_TRUE(Service.GetLineSettings(Handle, Settings));
  EXPECT_EQ(Settings.BaudRate, 9600u);
  EXPECT_EQ(Settings.ByteSize, 8);
  EXPECT_EQ(Settings.Parity, NOPARITY);
  EXPECT_EQ(Settings.StopBits, ONESTOPBIT);
  EXPECT_NE(Settings.Flags & TLineFlag::Binary, 0u);
  // DTR and RTS are not read back: a pseudo-terminal has no modem lines, and
  // Wine reports them on whatever was set.
  constexpr uint32_t kFlowControl = TLineFlag::ParityCheck | TLineFlag::CtsOutputFlow | TLineFlag::DsrOutputFlow |
                                    TLineFlag::XonXoffOutput | TLineFlag::XonXoffInput;
  EXPECT_EQ(Settings.Flags & kFlowControl, 0u) << "no parity check, no flow control";
}

TEST_F(WindowsSerialService, WritesReachTheFarEndAndItsBytesComeBack) {
  const THandle Handle = OpenConfigured();
  const std::vector<uint8_t> Frame{0x04, 0x50, 0x02, 0x46, 0x03, 0x13, 0x00, 0x1A, 0xFF};
  uint32_t Written = 0;
  ASSERT_TRUE(Service.Write(Handle, Frame.data(), static_cast<uint32_t>(Frame.size()), Written));
  EXPECT_EQ(Written, Frame.size());
  EXPECT_EQ(Far.Receive(Frame.size(), 2000ms), Frame) << "binary bytes cross unchanged";

  Far.Send({0x06, 0x0A, 0x0D, 0x11, 0x13, 0x1A, 0x00});
  ASSERT_TRUE(WaitForWaiting(Handle, 7));
  bool Ok = false;
  EXPECT_EQ(ReadOnce(Handle, 7, Ok), (std::vector<uint8_t>{0x06, 0x0A, 0x0D, 0x11, 0x13, 0x1A, 0x00}));
  EXPECT_TRUE(Ok);
}

TEST_F(WindowsSerialService, ReadWithNothingOnTheLineSucceedsEmptyAfterTheTotalTimeout) {
  const THandle Handle = OpenConfigured();
  const auto Start = TSteady::now();
  bool Ok = false;
  EXPECT_TRUE(ReadOnce(Handle, 10, Ok).empty());
  EXPECT_TRUE(Ok) << "a time-out is no failure";
  const auto Took = TSteady::now() - Start;
  EXPECT_GE(Took, 390ms);
  EXPECT_LT(Took, 2s);
}

TEST_F(WindowsSerialService, ReadEndsWhenTheLineGoesQuietAfterABurst) {
  const THandle Handle = OpenConfigured();
  std::thread Device([&] {
    Far.Send({0x01, 0x50});
    std::this_thread::sleep_for(150ms);
    Far.Send({0x02});
  });
  const auto Start = TSteady::now();
  bool Ok = false;
  const std::vector<uint8_t> Bytes = ReadOnce(Handle, 10, Ok);
  const auto Took = TSteady::now() - Start;
  Device.join();
  EXPECT_TRUE(Ok);
  // The 150 ms gap stays under the 300 ms interval: the read keeps going
  // until the total time-out of 400 ms ends it with all three bytes.
  EXPECT_EQ(Bytes, (std::vector<uint8_t>{0x01, 0x50, 0x02}));
  EXPECT_GE(Took, 390ms);
}

TEST_F(WindowsSerialService, PurgeDiscardsWhatWaitsAndTheCountTellsIt) {
  const THandle Handle = OpenConfigured();
  Far.Send({0x15, 0x15, 0x15});
  ASSERT_TRUE(WaitForWaiting(Handle, 3));
  uint32_t Waiting = 0;
  ASSERT_TRUE(Service.ClearErrors(Handle, Waiting));
  EXPECT_EQ(Waiting, 3u);
  ASSERT_TRUE(Service.Purge(Handle));
  ASSERT_TRUE(Service.ClearErrors(Handle, Waiting));
  EXPECT_EQ(Waiting, 0u);
  bool Ok = false;
  EXPECT_TRUE(ReadOnce(Handle, 3, Ok).empty());
  EXPECT_TRUE(Ok);
}

}  // namespace
