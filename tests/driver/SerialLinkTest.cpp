// Opening, configuring and closing the port; the message channel; the
// control byte and the raw read.
#include <gtest/gtest.h>

#include <stdexcept>

#include "DriverBench.h"

namespace {

using namespace std::chrono_literals;

class PortName : public testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(PortName, IsComNumberColon) {
  TBench bench;
  // The port number is a single byte, which makes 255 the highest name that can be formed.
  bench.Dispenser.FPortNumber = static_cast<uint8_t>(GetParam().first);
  EXPECT_TRUE(bench.Dispenser.OpenPort());
  EXPECT_EQ(bench.Line.OpenedName(), GetParam().second);
}

// These rows are plain pairs without a Name field, so the generator builds the test name from the
// number, such as Port12.
INSTANTIATE_TEST_SUITE_P(OpenPort, PortName,
                         testing::Values(std::pair{2, "Com2:"}, std::pair{7, "Com7:"}, std::pair{12, "Com12:"},
                                         std::pair{255, "Com255:"}),
                         [](const auto& Info) { return "Port" + std::to_string(Info.param.first); });

TEST(OpenPort, ConfiguresTheLineAndReportsNothing) {
  TBench bench;
  bench.Dispenser.FPortNumber = 4;

  EXPECT_TRUE(bench.Dispenser.OpenPort());

  EXPECT_TRUE(bench.Dispenser.FOpened);
  EXPECT_NE(bench.Dispenser.FHandle, TSerialService::kInvalidHandle);
  EXPECT_TRUE(bench.Log.empty());
  // Each queue holds as many bytes as one full TBuffer.
  EXPECT_EQ(bench.Line.InputQueueSize(), 256u);
  EXPECT_EQ(bench.Line.OutputQueueSize(), 256u);
  const TLineSettings& settings = bench.Line.LineSettings();
  EXPECT_EQ(settings.BaudRate, 9600u);
  EXPECT_EQ(settings.ByteSize, 8);
  EXPECT_EQ(settings.Parity, 0);
  EXPECT_EQ(settings.StopBits, 0);
  EXPECT_EQ(settings.Flags, TLineFlag::Binary);  // no flow control, DTR and RTS off
  const TTimeouts& timeouts = bench.Line.Timeouts();
  // A pause of 300 ms ends a read that has begun to receive. With the multiplier at zero the 400
  // ms total doesn't grow with the bytes asked for, so a read of 256 bytes on a silent line lasts
  // no longer than a read of one.
  EXPECT_EQ(timeouts.ReadIntervalMs, 300u);
  EXPECT_EQ(timeouts.ReadTotalMultiplierMs, 0u);
  EXPECT_EQ(timeouts.ReadTotalConstantMs, 400u);
  EXPECT_EQ(timeouts.WriteTotalMultiplierMs, 0u);
  EXPECT_EQ(timeouts.WriteTotalConstantMs, 400u);
}

struct TOpenFailure {
  const char* Name;
  TLineOperation Step;
  const char* Text;
  // True only for the time-outs row: the settings are written before the time-outs, and a failure
  // in an earlier step leaves them unwritten.
  bool SettingsWritten;
};

const TOpenFailure kOpenFailures[] = {
    {"Open", TLineOperation::Open, "Не удалось открыть COM порт", false},
    {"QueueSizes", TLineOperation::SetupQueues, "Не удалось задать буфер COM порта", false},
    {"ReadSettings", TLineOperation::GetLineSettings, "Не удалось прочитать параметры COM порта", false},
    {"WriteSettings", TLineOperation::SetLineSettings, "Не удалось установить параметры COM порта", false},
    {"Timeouts", TLineOperation::SetTimeouts, "Не удалось установить таймауты COM порта", true},
};

class OpenPortFailure : public testing::TestWithParam<TOpenFailure> {};

TEST_P(OpenPortFailure, ReportsTheStepAndLetsThePortGo) {
  TBench bench;
  bench.Dispenser.FPortNumber = 3;
  // The fault hits one call only, which is why the second OpenPort below succeeds without anything
  // being reset.
  bench.Line.FailNext(GetParam().Step);

  EXPECT_FALSE(bench.Dispenser.OpenPort());

  EXPECT_EQ(bench.Log, (std::vector<TReport>{{100, GetParam().Text}}));
  EXPECT_FALSE(bench.Dispenser.FOpened);
  EXPECT_EQ(bench.Dispenser.FHandle, TSerialService::kInvalidHandle);
  // In the rows after the first the port had already been opened, so a failed step has to close it
  // again or the retry below would find it held.
  EXPECT_FALSE(bench.Line.IsOpen());
  // No later step ran.
  EXPECT_EQ(bench.Line.Timeouts().ReadTotalConstantMs, 0u);
  // The baud rate serves as the mark that the settings reached the line, and the comparison checks
  // both directions.
  EXPECT_EQ(bench.Line.LineSettings().BaudRate == 9600, GetParam().SettingsWritten);

  // A second "Init" opens the same port.
  EXPECT_TRUE(bench.Dispenser.OpenPort());
  EXPECT_TRUE(bench.Dispenser.FOpened);
}

INSTANTIATE_TEST_SUITE_P(OpenPort, OpenPortFailure, testing::ValuesIn(kOpenFailures), RowName);

TEST(OpenPort, WithoutAPortNumberOpensNothingAndKeepsTheHandle) {
  TBench bench;
  bench.Open();
  const TSerialService::THandle held = bench.Dispenser.FHandle;
  // Zero means no port is set. The call is refused before the held handle is touched.
  bench.Dispenser.FPortNumber = 0;

  EXPECT_FALSE(bench.Dispenser.OpenPort());

  EXPECT_EQ(bench.Log, (std::vector<TReport>{{100, "Не задан номер COM порта"}}));
  // FOpened is now false while a handle is still held, so FOpened alone doesn't tell whether the
  // port is in use.
  EXPECT_FALSE(bench.Dispenser.FOpened);
  EXPECT_EQ(bench.Dispenser.FHandle, held);
  EXPECT_TRUE(bench.Line.IsOpen());
}

TEST(OpenPort, FailsOnAPortHeldByAnotherProgram) {
  TBench bench;
  // Opened on the line directly, so the driver knows nothing of this handle. The line refuses a
  // second open while one is held, and the driver reports that like any other failed open.
  ASSERT_NE(bench.Line.Open("Com3:"), TSerialService::kInvalidHandle);
  bench.Dispenser.FPortNumber = 3;

  EXPECT_FALSE(bench.Dispenser.OpenPort());

  EXPECT_EQ(bench.Log, (std::vector<TReport>{{100, "Не удалось открыть COM порт"}}));
  EXPECT_EQ(bench.Dispenser.FHandle, TSerialService::kInvalidHandle);
}

TEST(OpenPort, AgainWhileOpenLetsTheOldHandleGoFirst) {
  TBench bench;
  bench.Open();
  // The virtual line refuses a second open while a handle is held, so success here proves that the
  // old handle was closed before the new open. The reverse order would fail on the driver's own
  // port.
  EXPECT_TRUE(bench.Dispenser.OpenPort());
  EXPECT_TRUE(bench.Dispenser.FOpened);
  EXPECT_TRUE(bench.Log.empty());
}

TEST(ClosePort, ClosesOnlyAHeldHandleAndReportsNothing) {
  TBench bench;
  ASSERT_NE(bench.Line.Open("Com9:"), TSerialService::kInvalidHandle);  // not the driver's

  // The driver holds no handle, so neither call may reach the line. Closing whatever is open there
  // would take the port from its real holder.
  bench.Dispenser.ClosePort();
  bench.Dispenser.ClosePort();
  EXPECT_TRUE(bench.Line.IsOpen());
  EXPECT_EQ(bench.Dispenser.FHandle, TSerialService::kInvalidHandle);
  EXPECT_FALSE(bench.Dispenser.FOpened);
  EXPECT_TRUE(bench.Log.empty());
}

TEST(ClosePort, AfterOpenClosesThePortOnce) {
  TBench bench;
  bench.Open();
  bench.Dispenser.ClosePort();
  EXPECT_FALSE(bench.Line.IsOpen());
  EXPECT_EQ(bench.Dispenser.FHandle, TSerialService::kInvalidHandle);
  EXPECT_FALSE(bench.Dispenser.FOpened);
  // A repeated close finds no handle and leaves the state as it is, so callers need not track
  // whether they have closed already.
  bench.Dispenser.ClosePort();
  EXPECT_EQ(bench.Dispenser.FHandle, TSerialService::kInvalidHandle);
}

TEST(ClosePort, RunsWhenTheDriverGoes) {
  // Declared outside the inner block so that it outlives the driver and can still be asked after
  // the driver's destructor has closed the port.
  TVirtualLine line;
  {
    TDispenser dispenser(line, line);
    dispenser.FPortNumber = 1;
    ASSERT_TRUE(dispenser.OpenPort());
  }
  EXPECT_FALSE(line.IsOpen());
}

TEST(Notify, WithoutOnMessageDoesNothing) {
  TVirtualLine line;
  TDispenser dispenser(line, line);
  EXPECT_NO_THROW(dispenser.Notify(1, "x"));
  EXPECT_NO_THROW(dispenser.GetStatus());  // reports a closed port to nobody
}

TEST(Notify, PassesTheTextUnchangedAndCatchesNothing) {
  TBench bench;
  // The negative code, the line break and the percent sign must arrive as they are, which shows
  // that the text is not used as a format string.
  bench.Dispenser.Notify(-5, "Ошибка : \n%0x");
  EXPECT_EQ(bench.Log, (std::vector<TReport>{{-5, "Ошибка : \n%0x"}}));
  // Makes the bench's handler throw at this code. The exception passes straight through Notify, so
  // code that reports a message has to reckon with being left at that point.
  bench.ThrowAtCode = 7;
  EXPECT_THROW(bench.Dispenser.Notify(7, ""), std::runtime_error);
}

TEST(ClearResponse, LeavesThePayloadAlone) {
  TBench bench;
  bench.Dispenser.FResponse.fill(0x11);
  bench.Dispenser.FResponseLength = 9;
  bench.Dispenser.FData.fill(0x22);
  bench.Dispenser.FDataLength = 4;

  bench.Dispenser.ClearResponse();

  EXPECT_EQ(bench.Dispenser.FResponse, TBuffer{});
  EXPECT_EQ(bench.Dispenser.FResponseLength, 0);
  // The last byte of FData is sampled, the one a clear running over the whole buffer would reach
  // last.
  EXPECT_EQ(bench.Dispenser.FData[255], 0x22);
  EXPECT_EQ(bench.Dispenser.FDataLength, 4);
}

struct TRawReadCase {
  const char* Name;
  TBytes Waiting;
  // Each byte is a space and its upper-case hex digits without a leading zero: 0x0A gives " A" and
  // 0x00 gives " 0". A read that brings nothing gives an empty text, which is still reported.
  std::string Dump;
  // The bytes are there at time zero, so the 300 ms pause after them ends the read. With none, the
  // 400 ms total does.
  milliseconds Takes;
};

const TRawReadCase kRawReads[] = {
    {"NothingOnTheLine", {}, "", 400ms},
    {"SingleAck", {0x06}, " 6", 300ms},
    {"NoLeadingZeros", {0x0A, 0x00, 0xFF, 0x1B}, " A 0 FF 1B", 300ms},
    {"StatusFrame", {0x04, 0x50, 0x02, 0x46, 0x03, 0x13}, " 4 50 2 46 3 13", 300ms},
};

class RawRead : public testing::TestWithParam<TRawReadCase> {};

TEST_P(RawRead, DumpsWhatCameAndKeepsTheLengthAtZero) {
  TBench bench;
  bench.Open();
  // Old content that must be gone afterwards: the expected buffer is the bytes that came, padded
  // with zeros to 256.
  bench.Dispenser.FResponse.fill(0x77);
  bench.Line.Deliver(GetParam().Waiting, {});

  bench.Dispenser.ReadPort();

  EXPECT_EQ(bench.Log, (std::vector<TReport>{{1, GetParam().Dump}}));
  EXPECT_EQ(bench.Dispenser.FHexDump, GetParam().Dump);
  // The raw read doesn't record how much it took. Code that needs the number of bytes can't get it
  // from this field.
  EXPECT_EQ(bench.Dispenser.FResponseLength, 0);
  TBytes expected = GetParam().Waiting;
  expected.resize(256, 0x00);
  EXPECT_EQ(TBytes(bench.Dispenser.FResponse.begin(), bench.Dispenser.FResponse.end()), expected);
  EXPECT_EQ(bench.Line.Elapsed(), GetParam().Takes);
}

INSTANTIATE_TEST_SUITE_P(ReadPort, RawRead, testing::ValuesIn(kRawReads), RowName);

TEST(ReadPort, TakesTheFirst256BytesAndLeavesTheRestQueued) {
  TBench bench;
  bench.Open();
  TBytes waiting(300);
  // The values wrap after 255, so byte 256 is 0 again.
  for (size_t i = 0; i < waiting.size(); ++i) waiting[i] = static_cast<uint8_t>(i);
  bench.Line.Deliver(waiting, {});

  bench.Dispenser.ReadPort();

  EXPECT_EQ(TBytes(bench.Dispenser.FResponse.begin(), bench.Dispenser.FResponse.end()),
            TBytes(waiting.begin(), waiting.begin() + 256));
  // 300 less the 256 that fit in the buffer. The rest is neither lost nor purged and waits for the
  // next read.
  EXPECT_EQ(bench.Line.Pending(), 44u);
  EXPECT_EQ(bench.Dispenser.FResponseLength, 0);
}

TEST(ReadPort, FailedErrorClearingRaisesAndClearsNothing) {
  TBench bench;
  bench.Open();
  bench.Dispenser.FResponse.fill(0x77);
  bench.Line.FailNext(TLineOperation::ClearErrors);

  EXPECT_EQ(FailureOf([&] { bench.Dispenser.ReadPort(); }), "Не удалось сбросить ошибки COM порта");
  // Line errors are cleared before the buffer is, so a failure there leaves the old response
  // standing.
  EXPECT_EQ(bench.Dispenser.FResponse[0], 0x77);
  EXPECT_TRUE(bench.Log.empty());
}

TEST(ReadPort, FailedReadRaisesAndKeepsTheEarlierDump) {
  TBench bench;
  bench.Open();
  bench.Dispenser.FHexDump = " 6";
  bench.Dispenser.FResponse.fill(0x77);
  bench.Line.FailNext(TLineOperation::Read);

  EXPECT_EQ(FailureOf([&] { bench.Dispenser.ReadPort(); }), "Не удалось прочитать ответ из порта");
  // By the time the read fails the buffer has been zeroed, but the dump is replaced only after a
  // successful read. After this failure FResponse and FHexDump therefore no longer describe the
  // same bytes.
  EXPECT_EQ(bench.Dispenser.FResponse, TBuffer{});
  EXPECT_EQ(bench.Dispenser.FHexDump, " 6");
  // The failure travels as an exception and is not reported here, so the caller decides what
  // becomes of it.
  EXPECT_TRUE(bench.Log.empty());
}

struct TControlCase {
  const char* Name;
  TBytes Waiting;
  std::vector<TLineOperation> Failing;
  // Empty means a normal write. A present 0 means a write that succeeds but takes no bytes, which
  // is a different failure from one that is refused.
  std::optional<uint32_t> ShortWrite;
  const char* Failure;  // nullptr: the byte is written
  // Counts purges that succeeded, so the FailedPurge row expects 0 although one was tried.
  int Purges;
};

// Purging depends on what the error clearing tells: no bytes waiting, no purge. When that call
// fails the number is unknown, so the port is purged to be sure and the byte is still sent. A
// failed purge stops the send, since stale input could be taken for the answer.
const TControlCase kControls[] = {
    {"NothingWaitingWritesWithoutPurge", {}, {}, {}, nullptr, 0},
    {"WaitingBytesArePurgedFirst", {0x1B, 0x00}, {}, {}, nullptr, 1},
    {"FailedErrorClearingPurgesAnyway", {}, {TLineOperation::ClearErrors}, {}, nullptr, 1},
    {"FailedPurge", {0x1B}, {TLineOperation::Purge}, {}, "Не удалось очистить порт", 0},
    {"FailedWrite", {}, {TLineOperation::Write}, {}, "Не удалось записать команду в порт", 0},
    {"NothingWritten", {}, {}, 0, "Не удалось записать команду в порт до конца", 0},
};

class ControlByte : public testing::TestWithParam<TControlCase> {};

TEST_P(ControlByte, IsWrittenAloneAfterStaleInputGoes) {
  const TControlCase& row = GetParam();
  TBench bench;
  bench.Open();
  bench.Line.Deliver(row.Waiting, {});
  for (const TLineOperation op : row.Failing) bench.Line.FailNext(op);
  if (row.ShortWrite) bench.Line.ShortWriteNext(*row.ShortWrite);

  // An empty text stands for a call that raised nothing.
  EXPECT_EQ(FailureOf([&] { bench.Dispenser.SendControl(0x06); }), row.Failure ? row.Failure : "");
  EXPECT_EQ(bench.Written(), row.Failure ? std::vector<TBytes>{} : std::vector<TBytes>{kAckByte});
  EXPECT_EQ(bench.Line.Purges(), row.Purges);
  EXPECT_TRUE(bench.Log.empty());
}

INSTANTIATE_TEST_SUITE_P(SendControl, ControlByte, testing::ValuesIn(kControls), RowName);

}  // namespace
