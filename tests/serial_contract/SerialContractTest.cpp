// The contract cases, run against every line that instantiates them.
#include <numeric>

#include "ForeignHandleContract.h"
#include "SerialContract.h"
#include "ThreadCpuTime.h"

// A case that needs what the line cannot show says which and skips.
#define SKIP_WITHOUT(Capability) \
  if (!Line->Has(Capability)) GTEST_SKIP() << "the line under test lacks " << CapabilityName(Capability)

namespace {

using namespace std::chrono_literals;
using THandle = TSerialService::THandle;
using TBytes = std::vector<uint8_t>;

// Byte i holds i modulo 256: in 300 bytes, the last 44 run from 0 to 43 again.
TBytes Counting(std::size_t Count) {
  TBytes Result(Count);
  std::iota(Result.begin(), Result.end(), uint8_t{0});
  return Result;
}

}  // namespace

// Each read ends at the earliest of three moments: Count bytes are in, 300 ms have passed since
// the latest byte, or 400 ms since the read began. The interval needs a first byte, so silence
// lasts the full 400. One byte at 50 ms ends the read at 350; bytes at 0 and 150 ms would put the
// interval's end at 450, so the total ends that read at 400. A new row's Ends and Rest must follow
// from the same sums.
const std::vector<TTimedRead>& ContractReads() {
  static const std::vector<TTimedRead> kReads{
      {"NothingComes", {}, 256, {}, 400ms, {}},
      {"EndsWhenTheCountHasCome", {{50ms, {1, 2, 3}}, {120ms, {4, 5, 6}}}, 5, {1, 2, 3, 4, 5}, 120ms, {6}},
      {"IntervalAfterTheLastByte", {{50ms, {1}}}, 5, {1}, 350ms, {}},
      {"GapOverTheIntervalEndsTheRead", {{0ms, {1, 2, 3}}, {350ms, {4, 5, 6}}}, 14, {1, 2, 3}, 300ms, {4, 5, 6}},
      // Ends 300 ms after the second byte, so the third belongs to the next
      // read; a read that took the second byte late would still be open.
      {"IntervalCountsFromTheLastBytesArrival", {{10ms, {1}}, {20ms, {2}}, {380ms, {3}}}, 256, {1, 2}, 320ms, {3}},
      {"GapUnderTheIntervalKeepsReading", {{0ms, {1, 0x50}}, {150ms, {2}}}, 10, {1, 0x50, 2}, 400ms, {}},
      // No gap trips the interval; the total ends the read.
      {"TotalEndsATrickle",
       {{0ms, {1}}, {100ms, {2}}, {200ms, {3}}, {300ms, {4}}, {480ms, {5}}, {580ms, {6}}},
       14,
       {1, 2, 3, 4},
       400ms,
       {5, 6}},
      // The total is 400 ms, not merely less than 400 plus the late slack:
      // a byte 50 ms after it belongs to the next read.
      {"TotalEndsBeforeAByteJustAfterIt",
       {{0ms, {1}}, {100ms, {2}}, {200ms, {3}}, {300ms, {4}}, {450ms, {5}}},
       14,
       {1, 2, 3, 4},
       400ms,
       {5}},
  };
  return kReads;
}

// Plays one row against one line: the first read must return Read and end within the tolerance
// around Ends, then a second read must find exactly the bytes the first one left.
TEST_P(SerialContractRead, EndsAsThePortTimeoutsSay) {
  const TTimedRead& Row = std::get<1>(GetParam());
  const TTolerance Slack = Line->Tolerance();
  const THandle Handle = Line->OpenConfigured();
  const TLineTime Began = Line->PeerSends(Row.Schedule);
  const TLineTime Start = Line->Now();
  bool Ok = false;
  EXPECT_EQ(Line->ReadOnce(Handle, Row.Count, Ok), Row.Read);
  // The bytes come on the schedule's time, which began a moment before the
  // read: the end is no earlier than the schedule says, and no later than
  // the read's own start allows.
  EXPECT_GE(Line->Since(Began), Row.Ends - Slack.Early);
  EXPECT_LE(Line->Since(Start), Row.Ends + Slack.Late);
  EXPECT_TRUE(Ok) << "a time-out is no failure";
  // Bytes may still be due after the read has ended, such as those at 480 and 580 ms in
  // TotalEndsATrickle. A real-time line joins its sender here, which also reports a failed send.
  Line->PeerFinishes();
  if (Row.Rest.empty()) return;
  // On the virtual line PeerFinishes does nothing, so this wait is what moves the clock on to the
  // remaining bytes.
  ASSERT_TRUE(Line->WaitForWaiting(Handle, static_cast<uint32_t>(Row.Rest.size())));
  // Row.Count may exceed what is left, and then a time-out ends this read: EndsWhenTheCountHasCome
  // asks for 5 again and gets the single 6, still as a success.
  EXPECT_EQ(Line->ReadOnce(Handle, Row.Count, Ok), Row.Rest);
  EXPECT_TRUE(Ok);
}

TEST_P(SerialContract, OpensClosesAndOpensAgain) {
  TSerialService& Service = Line->Service();
  const THandle Handle = Line->OpenConfigured();
  // OpenConfigured only records a failed open, so the case stops here rather than go on with an
  // invalid handle.
  ASSERT_NE(Handle, TSerialService::kInvalidHandle);
  Service.Close(Handle);
  const THandle Again = Service.Open(Line->PortName());
  EXPECT_NE(Again, TSerialService::kInvalidHandle);
  Service.Close(Again);
}

TEST_P(SerialContract, HeldPortCannotBeOpenedAgainUntilClosed) {
  SKIP_WITHOUT(TCapability::ExclusiveOpen);
  TSerialService& Service = Line->Service();
  const THandle Handle = Service.Open(Line->PortName());
  ASSERT_NE(Handle, TSerialService::kInvalidHandle);
  EXPECT_EQ(Service.Open(Line->PortName()), TSerialService::kInvalidHandle);
  // A plain condition rather than a skip, which would leave the case before the close and
  // reopening below are checked. It runs while Handle is still held, as the question makes sense
  // only then.
  if (Line->Has(TCapability::ExclusiveAgainstOtherPrograms)) {
    EXPECT_EQ(Line->OpenedElsewhere(), "") << "someone else opened the held port";
  }
  Service.Close(Handle);
  const THandle Again = Service.Open(Line->PortName());
  EXPECT_NE(Again, TSerialService::kInvalidHandle);
  Service.Close(Again);
}

TEST_P(SerialContract, EveryCallOnAHandleItDidNotOpenFails) {
  TSerialService& Service = Line->Service();
  const THandle Closed = Line->OpenConfigured();
  Service.Close(Closed);
  // The second Close passes a handle that is already stale, and the calls below then use it once
  // more.
  Service.Close(Closed);
  std::vector<THandle> Handles{TSerialService::kInvalidHandle, Closed};
  // On the pseudo-terminal one of these is the fixture's own slave, a live descriptor: a service
  // that asked only whether a descriptor is open would take it for its port.
  for (const THandle Foreign : Line->ForeignHandles()) Handles.push_back(Foreign);
  for (const THandle Handle : Handles) {
    ExpectEveryCallFailsOn(Service, Handle);
    EXPECT_FALSE(Service.DeviceGone(Handle)) << "a handle the service does not hold has no device";
  }
}

TEST_P(SerialContract, SettingsReadBackAsTheDriverSetThem) {
  TSerialService& Service = Line->Service();
  const THandle Handle = Line->OpenConfigured();
  TLineSettings Settings;
  ASSERT_TRUE(Service.GetLineSettings(Handle, Settings));
  EXPECT_EQ(Settings.BaudRate, 9600u);
  EXPECT_EQ(Settings.ByteSize, 8);
  EXPECT_EQ(Settings.Parity, 0) << "no parity";
  EXPECT_EQ(Settings.StopBits, 0) << "one stop bit";
  // DTR and RTS are masked out and judged apart, because a line without ModemFlagsReadBack need
  // not report them as they were set. The other flags must match on every line.
  constexpr uint32_t kModemFlags = TLineFlag::DtrOn | TLineFlag::RtsOn;
  EXPECT_EQ(Settings.Flags & ~kModemFlags, TLineFlag::Binary) << "binary, no parity check, no flow control";
  if (Line->Has(TCapability::ModemFlagsReadBack)) {
    EXPECT_EQ(Settings.Flags & kModemFlags, 0u) << "DTR and RTS off";
  }
  // A port without modem lines takes them asked on as well.
  EXPECT_TRUE(Service.SetLineSettings(Handle, {9600, 8, 0, 0, TLineFlag::Binary | kModemFlags}));
}

TEST_P(SerialContract, DeviceLineIsRawAt9600EightNoneOne) {
  SKIP_WITHOUT(TCapability::DeviceLine);
  const THandle Handle = Line->OpenConfigured();
  const std::optional<TDeviceLine> Device = Line->DeviceLineOf(Handle);
  // TDeviceLine's defaults are the opposite of each value expected below, so a field that a line
  // leaves unfilled fails the case instead of passing unnoticed.
  ASSERT_TRUE(Device);
  EXPECT_EQ(Device->InputBaud, 9600u);
  EXPECT_EQ(Device->OutputBaud, 9600u);
  EXPECT_EQ(Device->DataBits, 8u);
  EXPECT_FALSE(Device->Parity);
  EXPECT_FALSE(Device->TwoStopBits);
  EXPECT_FALSE(Device->HardwareFlow);
  EXPECT_FALSE(Device->SoftwareFlow);
  EXPECT_FALSE(Device->Processing) << "raw: bytes cross unchanged";
  EXPECT_TRUE(Device->ReceiverOnLocalLine);
  EXPECT_TRUE(Device->ReadsWaitForNothing) << "the service's own deadlines time the reads";
}

TEST_P(SerialContract, DtrAndRtsAreLowOnceTheLineIsSetUp) {
  SKIP_WITHOUT(TCapability::ModemLines);
  const THandle Handle = Line->OpenConfigured();
  const std::optional<TDeviceLine> Device = Line->DeviceLineOf(Handle);
  ASSERT_TRUE(Device);
  // Asks whether both values are present, not whether the lines are high; reading an empty
  // optional below would be undefined.
  ASSERT_TRUE(Device->Dtr && Device->Rts) << "the device reports no modem lines";
  EXPECT_FALSE(*Device->Dtr);
  EXPECT_FALSE(*Device->Rts);
}

// The kernel raises both at every open of a real port; a device that takes
// DTR as its reset line must see them drop with the open, not only once the
// line is set up later.
TEST_P(SerialContract, DtrAndRtsAreLowRightAfterTheOpen) {
  SKIP_WITHOUT(TCapability::ModemLines);
  // OpenConfigured would not do here: it applies kContractLine, which asks for neither DTR nor
  // RTS, and so would hide the state Open left behind.
  const THandle Handle = Line->Service().Open(Line->PortName());
  ASSERT_NE(Handle, TSerialService::kInvalidHandle);
  const std::optional<TDeviceLine> Device = Line->DeviceLineOf(Handle);
  ASSERT_TRUE(Device);
  ASSERT_TRUE(Device->Dtr && Device->Rts) << "the device reports no modem lines";
  EXPECT_FALSE(*Device->Dtr);
  EXPECT_FALSE(*Device->Rts);
}

TEST_P(SerialContract, BinaryBytesCrossUnchangedBothWays) {
  TSerialService& Service = Line->Service();
  const THandle Handle = Line->OpenConfigured();
  const TBytes Frame{0x04, 0x50, 0x02, 0x46, 0x03, 0x13, 0x00, 0x0A, 0x0D, 0x11, 0x1A, 0x7F, 0xFF};
  uint32_t Written = 0;
  ASSERT_TRUE(Service.Write(Handle, Frame.data(), static_cast<uint32_t>(Frame.size()), Written));
  EXPECT_EQ(Written, Frame.size());
  EXPECT_EQ(Line->PeerReceives(Frame.size()), Frame);

  const TBytes Reply{0x06, 0x0A, 0x0D, 0x11, 0x13, 0x1A, 0x00, 0x03, 0xFF};
  Line->PeerSends({{0ms, Reply}});
  Line->PeerFinishes();
  // With the whole reply queued first, the read is met by its count and the comparison does not
  // hang on how the bytes were spaced.
  ASSERT_TRUE(Line->WaitForWaiting(Handle, static_cast<uint32_t>(Reply.size())));
  bool Ok = false;
  EXPECT_EQ(Line->ReadOnce(Handle, static_cast<uint32_t>(Reply.size()), Ok), Reply);
  EXPECT_TRUE(Ok);
}

TEST_P(SerialContract, ReadTakesWhatWaitsAtOnce) {
  const THandle Handle = Line->OpenConfigured();
  Line->PeerSends({{0ms, {0x06, 0x01, 0x50, 0x02, 0x46}}});
  Line->PeerFinishes();
  ASSERT_TRUE(Line->WaitForWaiting(Handle, 5));
  bool Ok = false;
  // The clock starts once all five bytes are queued, so their arrival is not counted. In virtual
  // time Late is 0, so the two reads may take no time at all.
  const TLineTime Start = Line->Now();
  EXPECT_EQ(Line->ReadOnce(Handle, 1, Ok), TBytes{0x06});
  EXPECT_TRUE(Ok);
  EXPECT_EQ(Line->ReadOnce(Handle, 4, Ok), (TBytes{0x01, 0x50, 0x02, 0x46}));
  EXPECT_TRUE(Ok);
  // Far below the 300 ms interval: neither read waited for a time-out.
  EXPECT_LE(Line->Since(Start), Line->Tolerance().Late);
}

TEST_P(SerialContract, MoreThanAReadHoldsStaysQueuedForTheNext) {
  TSerialService& Service = Line->Service();
  const THandle Handle = Line->OpenConfigured();
  // More than the 256 bytes asked for in SetupQueues and in one read, so both limits are crossed:
  // 300 wait, the first read takes 256, and 44 stay.
  const TBytes Sent = Counting(300);
  Line->PeerSends({{0ms, Sent}});
  Line->PeerFinishes();
  ASSERT_TRUE(Line->WaitForWaiting(Handle, 300));
  uint32_t Waiting = 0;
  ASSERT_TRUE(Service.ClearErrors(Handle, Waiting));
  EXPECT_EQ(Waiting, 300u);
  bool Ok = false;
  EXPECT_EQ(Line->ReadOnce(Handle, 256, Ok), TBytes(Sent.begin(), Sent.begin() + 256));
  EXPECT_TRUE(Ok);
  ASSERT_TRUE(Service.ClearErrors(Handle, Waiting));
  EXPECT_EQ(Waiting, 44u);
  // Asks for 256 with 44 left, so a time-out ends it, and that still counts as success.
  EXPECT_EQ(Line->ReadOnce(Handle, 256, Ok), TBytes(Sent.begin() + 256, Sent.end()));
  EXPECT_TRUE(Ok);
}

TEST_P(SerialContract, PurgeDropsWaitingInputAndTheLineGoesOn) {
  TSerialService& Service = Line->Service();
  const THandle Handle = Line->OpenConfigured();
  Line->PeerSends({{0ms, {0x15, 0x15, 0x15}}});
  Line->PeerFinishes();
  ASSERT_TRUE(Line->WaitForWaiting(Handle, 3));
  uint32_t Waiting = 0;
  ASSERT_TRUE(Service.ClearErrors(Handle, Waiting));
  // Checked before the purge, so that the 0 afterwards can only come from the purge and not from
  // bytes that never arrived.
  EXPECT_EQ(Waiting, 3u);
  ASSERT_TRUE(Service.Purge(Handle));
  ASSERT_TRUE(Service.ClearErrors(Handle, Waiting));
  EXPECT_EQ(Waiting, 0u);
  bool Ok = false;
  // Nothing is queued, so this read stays open for its full time-out and gives purged bytes time
  // to show up again.
  EXPECT_TRUE(Line->ReadOnce(Handle, 3, Ok).empty()) << "the purged bytes came back";
  EXPECT_TRUE(Ok);
  // Only the stale bytes went.
  Line->PeerSends({{0ms, {0x06}}});
  Line->PeerFinishes();
  ASSERT_TRUE(Line->WaitForWaiting(Handle, 1));
  EXPECT_EQ(Line->ReadOnce(Handle, 1, Ok), TBytes{0x06});
}

TEST_P(SerialContract, WriteToAFullLineEndsAtItsTimeoutWithTheCountWritten) {
  SKIP_WITHOUT(TCapability::FullLine);
  const THandle Handle = Line->OpenConfigured();
  // The peer reads nothing: the line's buffers fill and the write waits out
  // its time-out.
  const TBytes Flood(1 << 20, 0x55);
  uint32_t Written = 0;
  const TLineTime Start = Line->Now();
  ASSERT_TRUE(Line->Service().Write(Handle, Flood.data(), static_cast<uint32_t>(Flood.size()), Written))
      << "a short write is no failure";
  // Together with the counts below this shows a write that was held back: it lasted its 400 ms,
  // moved some bytes, and did not get all 1,048,576 across. A line that swallowed the whole flood
  // would not have tested the time-out.
  EXPECT_GE(Line->Since(Start), 400ms - Line->Tolerance().Early);
  EXPECT_GT(Written, 0u);
  EXPECT_LT(Written, Flood.size());
}

TEST_P(SerialContract, DeviceIsGoneOnlyOnceThePeerHasHungUp) {
  TSerialService& Service = Line->Service();
  const THandle Handle = Line->OpenConfigured();
  bool Ok = false;
  EXPECT_TRUE(Line->ReadOnce(Handle, 1, Ok).empty());
  EXPECT_TRUE(Ok);
  EXPECT_FALSE(Service.DeviceGone(Handle)) << "a silent device is not a gone one";
  // The skip stands midway so that a line whose peer cannot hang up still checks the silent device
  // above.
  SKIP_WITHOUT(TCapability::HangUp);
  Line->PeerHangsUp();
  EXPECT_TRUE(Service.DeviceGone(Handle));
  Service.Close(Handle);
}

TEST_P(SerialContract, LostDeviceFailsAfterTheTimeoutWithoutSpinning) {
  SKIP_WITHOUT(TCapability::HangUp);
  TSerialService& Service = Line->Service();
  const THandle Handle = Line->OpenConfigured();
  Line->PeerHangsUp();
  // Two rounds, because a service could wait properly when it first meets the loss and then fail
  // at once on later reads, which would turn a caller's retry loop into a busy one.
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    // Counts this thread only, the one that runs the read. For a read of 400 ms the limit below is
    // 200 ms of processor time; on the virtual line the 400 ms are virtual while the processor
    // time is real.
    const auto CpuBefore = ThreadCpuTime();
    const TLineTime Start = Line->Now();
    bool Ok = true;
    EXPECT_TRUE(Line->ReadOnce(Handle, 14, Ok).empty());
    EXPECT_FALSE(Ok);
    // Taken once, so that both bounds and the processor limit judge the same span.
    const milliseconds Took = Line->Since(Start);
    EXPECT_GE(Took, 400ms - Line->Tolerance().Early) << "a failing read returned at once";
    EXPECT_LE(Took, 400ms + Line->Tolerance().Late);
    // A busy loop would burn about as much CPU as the time it took.
    EXPECT_LT(ThreadCpuTime() - CpuBefore, Took / 2);
  }
  uint32_t Count = 0;
  // The handle is still open here; the calls must fail because the device is lost, not because the
  // handle was closed.
  EXPECT_FALSE(Service.ClearErrors(Handle, Count));
  const uint8_t Ack = 0x06;
  EXPECT_FALSE(Service.Write(Handle, &Ack, 1, Count));
  Service.Close(Handle);
}
