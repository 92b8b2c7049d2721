// The fault soak over a real pseudo-terminal: the driver with the Linux
// serial service against the virtual dispenser, paced at 9600 baud, in real
// time. Faults that end an exchange in well under a second are mixed in (a
// device that stays silent after its ACK is the virtual-time soak's: it holds
// a command for three minutes). Real timing makes the byte-exact host model
// unusable here, so each command is checked against the wire it left: what
// the host wrote follows the log, the result is true exactly when the host
// acknowledged a reply, and FData holds that reply's payload.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>

#include "ComPortMap.h"
#include "Dispenser.h"
#include "HostModel.h"
#include "PortLink.h"
#include "PtyDispenserHost.h"
#include "SoakCommands.h"
#include "TemporaryConfigHome.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned kPort = 4;
constexpr int kCommands = 80;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;

TFault QuickFault(std::mt19937& Random) {
  constexpr TFaultKind kQuick[] = {TFaultKind::NakFrame,   TFaultKind::OddAnswer,     TFaultKind::BadBlockCheck,
                                   TFaultKind::SplitReply, TFaultKind::TrailingBytes, TFaultKind::GarbageAfterExchange};
  TFault Fault{.Kind = kQuick[Random() % std::size(kQuick)], .Times = 1 + static_cast<int>(Random() % 3)};
  Fault.Byte = static_cast<uint8_t>(Random());
  if (Fault.Byte == kAck) Fault.Byte = 0x1B;  // an ACK that nothing follows would be a silent device
  Fault.SplitAt = Random() % 22;
  Fault.Pause = std::chrono::milliseconds(Random() % 500);
  Fault.Count = 1 + Random() % 8;
  return Fault;
}

std::vector<uint8_t> FromDump(const std::string& Dump) {
  std::vector<uint8_t> Bytes;
  std::istringstream Words(Dump);
  for (std::string Word; Words >> Word;) Bytes.push_back(static_cast<uint8_t>(std::stoul(Word, nullptr, 16)));
  return Bytes;
}

size_t CountOf(const std::vector<TReport>& Log, int32_t Code) {
  return static_cast<size_t>(
      std::count_if(Log.begin(), Log.end(), [Code](const TReport& Line) { return Line.Code == Code; }));
}

bool Contains(const std::vector<uint8_t>& Stream, const std::vector<uint8_t>& Part) {
  return std::search(Stream.begin(), Stream.end(), Part.begin(), Part.end()) != Stream.end();
}

class PtySoak : public testing::Test {
 protected:
  PtySoak() {
    Driver.OnMessage = [this](int32_t Code, const std::string& Text) { Log.push_back({Code, Text}); };
    Driver.FPortNumber = kPort;
  }

  // Every byte the host wrote, taken apart into frames and control bytes;
  // false when anything else is among them.
  bool TakeApart(const std::vector<uint8_t>& Written, const std::vector<uint8_t>& Frame, size_t& Frames, size_t& Acks,
                 size_t& Naks) {
    for (size_t At = 0; At < Written.size();) {
      if (std::equal(Frame.begin(), Frame.end(), Written.begin() + At,
                     Written.begin() + std::min(Written.size(), At + Frame.size())) &&
          At + Frame.size() <= Written.size()) {
        ++Frames, At += Frame.size();
      } else if (Written[At] == kAck || Written[At] == kNak) {
        ++(Written[At] == kAck ? Acks : Naks), ++At;
      } else {
        return false;
      }
    }
    return true;
  }

  TTemporaryConfigHome Home;
  TPtyDispenserHost Host;
  TPortLink Link{ComPortMapEntry(ComPortMapDirectory(), kPort), Host.SlavePath()};
  TDispenser Driver;
  std::vector<TReport> Log;
};

TEST_F(PtySoak, CommandsWithQuickFaultsKeepTheProtocol) {
  const uint32_t Seed = std::getenv("KESMAR_SOAK_SEED")
                            ? static_cast<uint32_t>(std::strtoul(std::getenv("KESMAR_SOAK_SEED"), nullptr, 10))
                            : 5;
  std::mt19937 Random(Seed);
  ASSERT_TRUE(Driver.OpenPort());
  size_t Successes = 0, Faults = 0;
  std::chrono::steady_clock::duration Longest{};
  const auto Began = std::chrono::steady_clock::now();

  for (int Index = 0; Index < kCommands; ++Index) {
    SCOPED_TRACE("seed " + std::to_string(Seed) + ", command " + std::to_string(Index));
    if (Random() % 10 < 6) Host.Inject(QuickFault(Random)), ++Faults;
    if (Random() % 20 == 0) Host.SendUnprompted({0x99, 0x06, 0x15});
    // Noise and late bytes of the last exchange are on the line before the
    // command begins; its first send discards them.
    ASSERT_TRUE(Host.WaitUntilIdle(3s));
    const uint64_t WireBefore = Host.WireMark();
    Log.clear();
    const TSoakCall Call = TSoakCall::Random(Random);
    const TBuffer DataBefore = Driver.FData;

    const auto Start = std::chrono::steady_clock::now();
    const bool Result = Call.Run(Driver);
    Longest = std::max(Longest, std::chrono::steady_clock::now() - Start);
    ASSERT_TRUE(Host.WaitUntilIdle(3s));
    for (size_t Kind = 0; Kind < kFaultKinds; ++Kind) Host.Inject({.Kind = static_cast<TFaultKind>(Kind), .Times = 0});

    const std::vector<TWireEvent> Wire = Host.Wire(WireBefore);
    size_t Frames = 0, Acks = 0, Naks = 0;
    ASSERT_TRUE(TakeApart(BytesSent(Wire, TDirection::HostToDevice), Call.Frame(), Frames, Acks, Naks));
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log[0].Code, Call.Command->Outgoing);
    EXPECT_EQ(Frames, std::min<size_t>(3, 1 + CountOf(Log, 151)));  // no send after the third NAK
    EXPECT_EQ(Naks, CountOf(Log, 212));
    EXPECT_EQ(Acks, CountOf(Log, 211));
    EXPECT_EQ(CountOf(Log, 2), Acks + Naks);
    EXPECT_EQ(Result, Acks == 1);
    if (!Result) {
      EXPECT_EQ(Driver.FData, DataBefore);
      continue;
    }
    ++Successes;
    const auto Accepted = std::find_if(Log.rbegin(), Log.rend(), [](const TReport& Line) { return Line.Code == 2; });
    const std::vector<uint8_t> Reply = FromDump(Accepted->Text);
    ASSERT_GE(Reply.size(), 5u);
    EXPECT_EQ(BlockCheck(Reply.data(), Reply.size() - 1), Reply.back());
    EXPECT_TRUE(Contains(BytesSent(Wire, TDirection::DeviceToHost), Reply)) << "a reply the device never sent";
    EXPECT_TRUE(std::equal(Reply.begin() + 3, Reply.end() - 2, Driver.FData.begin()));
  }
  std::cout << "pseudo-terminal soak: seed " << Seed << ", " << kCommands << " commands, " << Faults
            << " with a fault armed, " << Successes << " replies accepted, longest "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Longest).count() << " ms, all in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Began).count()
            << " ms\n";
}

}  // namespace
