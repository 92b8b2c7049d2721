// Command frames, the block check and the reply check.
#include <gtest/gtest.h>

#include <stdexcept>

#include "DriverBench.h"
#include "Frame.h"

namespace {

// Bytes goes to the front of a zeroed buffer and Count alone says how many of them are folded, so
// a row may hold more bytes than it counts, as OneByteGivesItself does with 0x33.
struct TBlockCheckCase {
  const char* Name;
  TBytes Bytes;
  uint8_t Count;
  uint8_t Expected;
};

// An odd number of 0x01 bytes folds to 0x01, so 255 of them give 0x01. If the last byte were
// folded in as well, the result would be 0xFE and the row would fail.
TBytes TwoHundredFiftySixBytes() {
  TBytes bytes(256, 0x01);
  bytes[255] = 0xFF;  // past the 255 bytes a count can cover
  return bytes;
}

// The check is the XOR of the counted bytes. For StatusFrame, 04^50 is 54, ^02 is 56, ^46 is 10
// and ^03 is 13. Folding that 0x13 in as a sixth byte gives zero, which is how a complete frame
// proves itself.
const TBlockCheckCase kBlockChecks[] = {
    {"NoBytesGiveZero", {0x5A}, 0, 0x00},
    {"OneByteGivesItself", {0x5A, 0x33}, 1, 0x5A},
    {"StatusFrame", {0x04, 0x50, 0x02, 0x46, 0x03}, 5, 0x13},
    {"FrameWithItsOwnCheckGivesZero", {0x04, 0x50, 0x02, 0x46, 0x03, 0x13}, 6, 0x00},
    {"CountStopsAtTwoHundredFiftyFive", TwoHundredFiftySixBytes(), 255, 0x01},
};

class BlockCheck : public testing::TestWithParam<TBlockCheckCase> {};

TEST_P(BlockCheck, FoldsTheFirstCountBytes) {
  TBuffer buffer{};
  std::copy(GetParam().Bytes.begin(), GetParam().Bytes.end(), buffer.begin());
  // The copy lets the last line of the test show that computing the check leaves the buffer
  // untouched.
  const TBuffer before = buffer;
  EXPECT_EQ(CalcBcc(buffer, GetParam().Count), GetParam().Expected);
  EXPECT_EQ(buffer, before);
}

INSTANTIATE_TEST_SUITE_P(Frames, BlockCheck, testing::ValuesIn(kBlockChecks), RowName);

struct TFrameCase {
  const char* Name;
  uint8_t Cmd;
  TBytes Payload;
  // The whole frame as it goes out: four lead bytes ending in Cmd, the payload, 0x03 and then the
  // check over everything before it.
  TBytes Frame;
};

// 4 lead bytes, 249 of payload, 0x03 and the check make 255 bytes, the most a uint8_t length can
// express.
TBytes LongestFrame() {
  TBytes frame{0x04, 0x50, 0x02, 0x46};
  frame.resize(4 + 249, 0x00);
  frame.push_back(0x03);
  frame.push_back(0x13);  // the zero payload adds nothing to the check
  return frame;
}

const TFrameCase kFrames[] = {
    {"EmptyPayload", 0x46, {}, {0x04, 0x50, 0x02, 0x46, 0x03, 0x13}},
    {"BlockCheckEqualsEtx",
     0x56,
     {0x31, 0x32, 0x30, 0x33},
     {0x04, 0x50, 0x02, 0x56, 0x31, 0x32, 0x30, 0x33, 0x03, 0x03}},
    {"BlockCheckEqualsNak", 0x45, {0x30, 0x35}, {0x04, 0x50, 0x02, 0x45, 0x30, 0x35, 0x03, 0x15}},
    {"CommandByteCancelsLeadByte", 0x50, {}, {0x04, 0x50, 0x02, 0x50, 0x03, 0x05}},
    {"LongestPayload", 0x46, TBytes(249, 0x00), LongestFrame()},
};

class CommandFrame : public testing::TestWithParam<TFrameCase> {};

TEST_P(CommandFrame, IsBuiltInFCommandWithZerosAfterIt) {
  TBench bench;
  TDispenser& dispenser = bench.Dispenser;
  // This leaves 0xFF bytes well past the end of the shorter rows, so the tail comparison below
  // fails unless BuildCommand clears what an earlier command left.
  dispenser.BuildCommand(0x7F, TBytes(249, 0xFF));  // a longer frame before

  dispenser.BuildCommand(GetParam().Cmd, GetParam().Payload);

  const TBytes& frame = GetParam().Frame;
  // The ranges below are cut by the expected size, so a wrong length stops the test here.
  ASSERT_EQ(dispenser.FCommandLength, frame.size());
  EXPECT_EQ(TBytes(dispenser.FCommand.begin(), dispenser.FCommand.begin() + frame.size()), frame);
  EXPECT_EQ(TBytes(dispenser.FCommand.begin() + frame.size(), dispenser.FCommand.end()),
            TBytes(256 - frame.size(), 0x00));
  EXPECT_TRUE(bench.Log.empty());
}

INSTANTIATE_TEST_SUITE_P(Frames, CommandFrame, testing::ValuesIn(kFrames), RowName);

TEST(CommandFrameLimit, PayloadOverTwoHundredFortyNineBytesIsACallersError) {
  TBench bench;
  bench.Dispenser.BuildCommand(0x46, {});
  // Taken after a valid build, so the comparison shows that the size is refused before FCommand or
  // its length is touched. The 6 bytes are the frame of an empty payload.
  const TBuffer before = bench.Dispenser.FCommand;

  EXPECT_THROW(bench.Dispenser.BuildCommand(0x46, TBytes(250, 0x00)), std::invalid_argument);
  EXPECT_EQ(bench.Dispenser.FCommand, before);
  EXPECT_EQ(bench.Dispenser.FCommandLength, 6);
}

// The reply check as the exchange applies it: the device sends Reply after
// its ACK, exactly as long as the reply expected.
struct TReplyCheckCase {
  const char* Name;
  TBytes Reply;
  bool Good;
  // A good reply carries its size less 5: the 7-byte row gives 2, and replies of 5 bytes or fewer
  // give 0. A bad one leaves the earlier length in place.
  uint8_t DataLength;  // after the exchange
  // Most rows end with kEarlier, which shows that nothing is written behind the payload.
  TBytes Data;         // the start of FData after the exchange
};

// Differs from the length of each good row, so an update that was skipped can't pass for one that
// was made.
constexpr uint8_t kEarlierDataLength = 77;
constexpr uint8_t kEarlier = 0xEE;  // every byte of FData before the exchange

// A reply is good when all its bytes, the last included, XOR to zero: 01^50^51 is 0 and passes, a
// lone 06 does not.
const TReplyCheckCase kReplyChecks[] = {
    {"GoodReplyGivesItsPayload",
     ReplyFrame({'F', 0x00, '0', 0x0A, 0x00}),
     true,
     5,
     {'F', 0x00, '0', 0x0A, 0x00, kEarlier}},
    {"LeadBytesAndEtxAreNotInspected",
     {0xAA, 0xBB, 0xCC, 0x11, 0x22, 0xDD, 0xAA ^ 0xBB ^ 0xCC ^ 0x11 ^ 0x22 ^ 0xDD},
     true,
     2,
     {0x11, 0x22, kEarlier}},
    {"WrongLastByteIsBad",
     Spoiled(ReplyFrame({'F', 0x00, '0', 0x0A, 0x00})),
     false,
     kEarlierDataLength,
     {kEarlier, kEarlier}},
    {"FiveByteReplyHasAnEmptyPayload", ReplyFrame({}), true, 0, {kEarlier, kEarlier}},
    {"ShorterReplyHasNoPayload", {0x01, 0x50, 0x51}, true, 0, {kEarlier, kEarlier}},
    {"SingleZeroByteIsItsOwnCheck", {0x00}, true, 0, {kEarlier}},
    {"SingleNonZeroByteIsBad", {0x06}, false, kEarlierDataLength, {kEarlier}},
};

class ReplyCheck : public testing::TestWithParam<TReplyCheckCase> {};

TEST_P(ReplyCheck, DecidesTheAnswerAndThePayload) {
  const TReplyCheckCase& row = GetParam();
  TBench bench;
  bench.Open();
  bench.Dispenser.FData.fill(kEarlier);
  bench.Dispenser.FDataLength = kEarlierDataLength;
  bench.Device.Script({AckAnd(row.Reply)});
  bench.Dispenser.BuildCommand(0x46, {});

  EXPECT_EQ(bench.Dispenser.Transact(static_cast<uint8_t>(row.Reply.size())), row.Good);

  // A lower bound, since a refused reply is followed by further attempts that may report too. It
  // also guards the two indexed looks below.
  ASSERT_GE(bench.Log.size(), 3u);
  EXPECT_EQ(bench.Log[1], (TReport{2, Dump(row.Reply)}));
  EXPECT_EQ(bench.Log[2], (row.Good ? TReport{211, "->ASC"} : TReport{212, "->NSC"}));
  EXPECT_EQ(bench.Dispenser.FDataLength, row.DataLength);
  EXPECT_EQ(TBytes(bench.Dispenser.FData.begin(), bench.Dispenser.FData.begin() + row.Data.size()), row.Data);
}

INSTANTIATE_TEST_SUITE_P(Frames, ReplyCheck, testing::ValuesIn(kReplyChecks), RowName);

}  // namespace
