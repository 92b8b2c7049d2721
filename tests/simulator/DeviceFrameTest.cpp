// The device's verdicts on the frames it gathers, and the replies it builds.
#include <gtest/gtest.h>

#include <vector>

#include "DeviceFrame.h"
#include "Frame.h"

namespace {

// Feeds bytes one at a time through a frame assembler and checks what comes out: where it ends a
// frame, what it keeps for the next one, and how JudgeFrame rates the result. Gather collects the
// completed frames, and the assembler keeps a partial one between calls, so a test can split a
// frame over two calls. The last test goes the other way and checks a built reply against the
// driver's own block check.
void Gather(TFrameAssembler& Assembler, const std::vector<uint8_t>& Bytes, std::vector<std::vector<uint8_t>>& Frames) {
  for (uint8_t Byte : Bytes)
    if (auto Frame = Assembler.Push(Byte)) Frames.emplace_back(Frame->begin(), Frame->end());
}

struct TVerdictCase {
  const char* Name;
  std::vector<uint8_t> Frame;
  TFrameVerdict Verdict;
  // Compared only when Verdict is Good; the other rows hold 0.
  uint8_t Command;
};

void PrintTo(const TVerdictCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FrameVerdict : public testing::TestWithParam<TVerdictCase> {};

TEST_P(FrameVerdict, GatheredAsOneFrameAndJudged) {
  const TVerdictCase& Case = GetParam();
  TFrameAssembler Assembler;
  std::vector<std::vector<uint8_t>> Frames;
  Gather(Assembler, Case.Frame, Frames);
  // Stops the test here if no frame came out, as Frames[0] is read next.
  ASSERT_EQ(Frames.size(), 1u);
  EXPECT_EQ(Frames[0], Case.Frame);
  EXPECT_TRUE(Assembler.Empty());
  const TCommandFrame Judged = JudgeFrame(Frames[0]);
  EXPECT_EQ(Judged.Verdict, Case.Verdict) << VerdictName(Judged.Verdict);
  if (Case.Verdict == TFrameVerdict::Good) {
    EXPECT_EQ(Judged.Command, Case.Command);
  }
}

// The block check is the XOR of all bytes before it: for Status, 04^50^02^46^03 = 13. The bad-lead
// and broken-layout rows carry a matching check, so only the fault they are named for can fail
// them.
const TVerdictCase kVerdicts[] = {
    {"Status", {0x04, 0x50, 0x02, 0x46, 0x03, 0x13}, TFrameVerdict::Good, 'F'},
    {"DispenseUpperBlockCheckEqualsNak", {0x04, 0x50, 0x02, 0x45, 0x30, 0x35, 0x03, 0x15}, TFrameVerdict::Good, 'E'},
    {"BlockCheckEqualsEtx", {0x04, 0x50, 0x02, 0x56, 0x31, 0x32, 0x30, 0x33, 0x03, 0x03}, TFrameVerdict::Good, 'V'},
    {"UnknownCommandIsStillAGoodFrame", {0x04, 0x50, 0x02, 0x50, 0x03, 0x05}, TFrameVerdict::Good, 'P'},
    {"BadBlockCheck", {0x04, 0x50, 0x02, 0x46, 0x03, 0x14}, TFrameVerdict::BadBlockCheck, 0},
    {"BadFirstLead", {0x05, 0x50, 0x02, 0x46, 0x03, 0x12}, TFrameVerdict::BadLead, 0},
    {"BadSecondLead", {0x04, 0x51, 0x02, 0x46, 0x03, 0x12}, TFrameVerdict::BadLead, 0},
    {"DispenseWithOneDigit", {0x04, 0x50, 0x02, 0x45, 0x35, 0x03, 0x25}, TFrameVerdict::BrokenLayout, 0},
    {"StatusWithPayload", {0x04, 0x50, 0x02, 0x46, 0x30, 0x03, 0x23}, TFrameVerdict::BrokenLayout, 0},
};

INSTANTIATE_TEST_SUITE_P(Device, FrameVerdict, testing::ValuesIn(kVerdicts),
                         [](const testing::TestParamInfo<TVerdictCase>& Info) { return Info.param.Name; });

TEST(FrameAssembler, SplitsFramesThatFollowBackToBack) {
  TFrameAssembler Assembler;
  std::vector<std::vector<uint8_t>> Frames;
  // The first six bytes complete a frame; the last four stay in the assembler until 03 and the
  // check 11 arrive.
  Gather(Assembler, {0x04, 0x50, 0x02, 0x46, 0x03, 0x13, 0x04, 0x50, 0x02, 0x44}, Frames);
  ASSERT_EQ(Frames.size(), 1u);
  EXPECT_FALSE(Assembler.Empty());
  Gather(Assembler, {0x03, 0x11}, Frames);
  ASSERT_EQ(Frames.size(), 2u);
  EXPECT_EQ(JudgeFrame(Frames[1]).Command, 'D');
}

TEST(FrameAssembler, EndlessFrameIsCutAtTheLongestFrameAndBroken) {
  TFrameAssembler Assembler;
  std::vector<std::vector<uint8_t>> Frames;
  // No ETX among these bytes, so only the length limit can end the frame.
  Gather(Assembler, std::vector<uint8_t>(TFrameAssembler::kMaxFrame, 0x30), Frames);
  ASSERT_EQ(Frames.size(), 1u);
  EXPECT_EQ(Frames[0].size(), TFrameAssembler::kMaxFrame);
  EXPECT_NE(JudgeFrame(Frames[0]).Verdict, TFrameVerdict::Good);
}

TEST(ReplyFrame, LeadPayloadEtxAndTheDriversBlockCheck) {
  const std::vector<uint8_t> Payload = {'F', '0', '0', 0x0A, 0x00};
  const std::vector<uint8_t> Frame = BuildReplyFrame(Payload);
  EXPECT_EQ(Frame, (std::vector<uint8_t>{0x01, 0x50, 0x02, 'F', '0', '0', 0x0A, 0x00, 0x03, 0x1C}));
  TBuffer Buffer{};
  std::copy(Frame.begin(), Frame.end(), Buffer.begin());
  // Size less one, 9 here, leaves the block check itself out of the sum.
  EXPECT_EQ(CalcBcc(Buffer, static_cast<uint8_t>(Frame.size() - 1)), Frame.back());
}

}  // namespace
