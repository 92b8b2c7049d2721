// Commands that follow each other with no person between them, against the
// virtual dispenser on the virtual line, in virtual time: a device that ACKs
// one frame too late is back in step by the next command, and what the host
// counts is what the device counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "CommandSeries.h"
#include "CommandWords.h"
#include "LineDispenser.h"
#include "PortTally.h"
#include "Protocol.h"
#include "ResultFields.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned kPort = 2;

// "1 :  6 1 50 2 45 ..." back into its bytes.
std::vector<uint8_t> DumpedBytes(const std::string& Dump) {
  std::istringstream In(Dump);
  std::vector<uint8_t> Bytes;
  unsigned Byte = 0;
  while (In >> std::hex >> Byte) Bytes.push_back(static_cast<uint8_t>(Byte));
  return Bytes;
}

// The figures of a late reply to Command, read from the bytes the wait
// drained: the answer byte, then the reply frame.
std::vector<TResultField> FiguresIn(const std::vector<uint8_t>& Drained, TCommandId Command) {
  const TCommandRow& Row = CommandRow(Command);
  EXPECT_EQ(Drained.size(), 1u + Row.ReplyLength);
  if (Drained.size() != 1u + Row.ReplyLength) return {};
  EXPECT_EQ(Drained[0], Wire::kAck);
  TBuffer Payload{};
  std::copy(Drained.begin() + 1 + sizeof Wire::kReplyLead, Drained.end() - 2, Payload.begin());
  return DecodeFields(Row, Payload);
}

TVirtualDispenserConfig WithRejects() {
  TVirtualDispenserConfig Config;
  Config.Notes.RejectRate = 0.2;
  return Config;
}

class CommandSeriesOnVirtualLine : public testing::Test {
 protected:
  explicit CommandSeriesOnVirtualLine(const TVirtualDispenserConfig& Config = WithRejects()) : Device(Config) {
    EXPECT_TRUE(Session.Open());
  }

  std::vector<TCommandRecord> RunAll(const std::string& Sequence, size_t LateAckBefore) {
    std::vector<TCommandRecord> Records;
    const std::vector<TCommandWord> Words = ParseCommandWords({Sequence});
    for (size_t i = 0; i < Words.size(); ++i) {
      if (i == LateAckBefore) Device.Inject(TFault::LateAcks(1, 600ms));
      Records.push_back(Series.Run(Words[i]));
      Tally.Add(Records.back());
    }
    return Records;
  }

  std::vector<TLogReport> RawReads() const {
    std::vector<TLogReport> Raw;
    std::copy_if(Shown.begin(), Shown.end(), std::back_inserter(Raw),
                 [](const TLogReport& Line) { return Line.Code == 1; });
    return Raw;
  }

  TLineDispenser Device;
  TVirtualLine Line{&Device};
  TDispenser Driver{Line, Line};
  std::vector<TLogReport> Shown;
  TPortSession Session{Driver, kPort, nullptr, [this](const TLogReport& Line) { Shown.push_back(Line); }};
  TCommandSeries Series{Session};
  TPortTally Tally{kPort};
};

struct TLateAckCase {
  const char* Name;
  size_t LateAckBefore;  // the command whose frame is ACKed 600 ms late
  TCommandId Late;
  long NotesAsked;  // by that command
};

void PrintTo(const TLateAckCase& Case, std::ostream* Out) { *Out << Case.Name; }

const char* const kSequence =
    "status, dispense-upper 2, test-upper, dispense-both 1 3, status, dispense-lower 4, test-lower, dispense-upper 1";

const TLateAckCase kLateAcks[] = {
    {"Status", 0, TCommandId::Status, 0},
    {"DispenseUpper", 1, TCommandId::DispenseUpper, 2},
    {"DispenseBoth", 3, TCommandId::DispenseUpperLower, 4},
};

class LateAck : public CommandSeriesOnVirtualLine, public testing::WithParamInterface<TLateAckCase> {};

TEST_P(LateAck, IsBackInStepByTheNextCommandAndTheCountsAreTheDevices) {
  const TLateAckCase& Case = GetParam();
  const std::vector<TCommandRecord> Records = RunAll(kSequence, Case.LateAckBefore);

  for (size_t i = 0; i < Records.size(); ++i) {
    SCOPED_TRACE(Records[i].Word.Text());
    EXPECT_EQ(Records[i].Outcome, i == Case.LateAckBefore ? TOutcome::NoReply : TOutcome::Good);
    // Each reply is the command's own: it asked for its notes and got them.
    if (i != Case.LateAckBefore) {
      EXPECT_EQ(SumOf(Records[i].Fields, TFigureRole::Dispensed), Records[i].Word.NotesAsked());
    }
  }
  // The late answer was drained before the next frame went out, and kept
  // as a raw read.
  const std::vector<TLogReport> Raw = RawReads();
  ASSERT_EQ(Raw.size(), 1u);
  const std::vector<TResultField> NeverTaken = FiguresIn(DumpedBytes(Raw[0].Text), Case.Late);

  const TDeviceStats Device = this->Device.Device().Stats();
  const TPortSummary Host = Tally.Summary();
  EXPECT_EQ(Device.Naks, 0u);
  EXPECT_EQ(Device.Commands, Host.Commands) << "the device carried out every frame, the late one too";
  EXPECT_EQ(Device.RepliesTaken, Host.Succeeded);
  EXPECT_EQ(Device.Replies, Host.Commands) << "each reply sent once: no exchange met another's answer";
  // What the host cannot have: the late command was carried out, but its
  // reply was never accepted, so its notes are only in the raw read.
  EXPECT_EQ(Device.NotesDispensed, Host.Dispensed + SumOf(NeverTaken, TFigureRole::Dispensed));
  EXPECT_EQ(Device.NotesRejected, Host.Rejected + SumOf(NeverTaken, TFigureRole::Rejected));
  EXPECT_EQ(SumOf(NeverTaken, TFigureRole::Dispensed), Case.NotesAsked);
}

INSTANTIATE_TEST_SUITE_P(CommandSeries, LateAck, testing::ValuesIn(kLateAcks),
                         [](const testing::TestParamInfo<TLateAckCase>& Info) { return Info.param.Name; });

TVirtualDispenserConfig EmptyUpper() {
  TVirtualDispenserConfig Config;
  Config.Notes.Upper.Notes = 0;
  return Config;
}

// test-upper then ends with a device error cause: an exchange that ended in step.
class EmptyUpperCassette : public CommandSeriesOnVirtualLine {
 protected:
  EmptyUpperCassette() : CommandSeriesOnVirtualLine(EmptyUpper()) {}
};

TEST_F(EmptyUpperCassette, OnlyAFailedExchangeMakesTheNextFrameWait) {
  const std::vector<TCommandRecord> Records = RunAll("status, test-upper, status", SIZE_MAX);
  ASSERT_EQ(Records[1].Outcome, TOutcome::DeviceError);
  const std::vector<TVirtualLine::TWrite>& Writes = Line.Writes();
  // Between the ACK of one reply and the next frame the host reads nothing.
  for (size_t i = 1; i < Writes.size(); ++i) {
    if (Writes[i].Bytes.size() == 1) continue;
    const auto ReadsBetween = std::count_if(Line.Reads().begin(), Line.Reads().end(), [&](const auto& Read) {
      return Read.Began >= Writes[i - 1].At && Read.Began < Writes[i].At;
    });
    EXPECT_EQ(ReadsBetween, 0) << "write " << i;
  }
  EXPECT_TRUE(RawReads().empty());
}

}  // namespace
