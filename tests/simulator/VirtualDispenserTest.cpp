// The device model in-process, without time passing: replies, cassettes,
// rejects, the ACK/NAK exchange and every fault's effect on the byte stream.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "VirtualDispenser.h"
#include "WireHelpers.h"

namespace {

using std::chrono::milliseconds;

// Turns off the time that bytes take on the line. The turnarounds remain, so an unpaced ACK to a
// frame at 0 still comes at 2 ms, and most tests can use small round times.
TVirtualDispenserConfig Unpaced() {
  TVirtualDispenserConfig Config;
  Config.Paced = false;
  return Config;
}

using TBursts = std::vector<std::vector<uint8_t>>;

// Drops the times but keeps the burst boundaries, so a comparison still tells an ACK followed by a
// reply from the same bytes sent in one piece.
TBursts BytesOf(const std::vector<TWireBurst>& Bursts) {
  TBursts Bytes;
  for (const TWireBurst& Burst : Bursts) Bytes.push_back(Burst.Bytes);
  return Bytes;
}

// Each serves both ways: as the burst expected from the device and as the host's answer to a
// reply.
const std::vector<uint8_t> kAck = {Wire::kAck};
const std::vector<uint8_t> kNak = {Wire::kNak};

// ---- Replies to each command -------------------------------------------

// A field of the reply payload: a raw byte, or a two-digit count.
struct TField {
  // Position in the payload that ReplyPayload extracts, not in the whole reply; a count starts
  // here.
  size_t Index;
  int Value;
  // True has the value read with CountAt; false compares the single byte as it is, as for error
  // causes and sensors.
  bool Count = true;
};

// One command sent to a fresh device. The notes before and after show what the command moved, and
// a case lists just the payload fields it cares about. The lower cassette is present in each case,
// so a missing cassette can be set up for the upper one alone.
struct TReplyCase {
  const char* Name;
  uint8_t Command;
  std::vector<uint8_t> Payload;
  int UpperNotes, LowerNotes;
  bool UpperPresent;
  // Length of the whole reply as sent, framing and block check included, not of its payload.
  size_t ReplyLength;
  std::vector<TField> Fields;
  int UpperAfter, LowerAfter;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const TReplyCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CommandReply : public testing::TestWithParam<TReplyCase> {};

// Runs one row of the table. DispenseUpperRunsEmpty, for example, asks for 5 notes with 3 in the
// upper cassette: the reply must say 3 withdrawn, 3 dispensed and cause '8', and the cassettes
// must end at 0 and 10.
TEST_P(CommandReply, AckThenReplyWithFieldsAtTheDriversPositions) {
  const TReplyCase& Case = GetParam();
  TVirtualDispenserConfig Config = Unpaced();
  Config.Notes.Upper = {Case.UpperNotes, Case.UpperPresent};
  Config.Notes.Lower = {Case.LowerNotes, true};
  TVirtualDispenser Device(Config);

  // Time is an argument, not a wait, so one call returns both the ACK and the later reply as
  // scheduled bursts.
  const auto Out = BytesOf(Device.Receive(CommandFrame(Case.Command, Case.Payload), TWireTime(0)));
  // Has to stop the test on failure, because both bursts are indexed below.
  ASSERT_EQ(Out.size(), 2u);
  EXPECT_EQ(Out[0], kAck);
  ASSERT_EQ(Out[1].size(), Case.ReplyLength);
  const std::vector<uint8_t> Payload = ReplyPayload(Out[1]);
  EXPECT_EQ(Payload[0], Case.Command) << "byte 0 echoes the command";
  for (const TField& Field : Case.Fields)
    EXPECT_EQ(Field.Count ? CountAt(Payload, Field.Index) : Payload.at(Field.Index), Field.Value)
        << "payload byte " << Field.Index;
  EXPECT_EQ(Device.Notes().Cassette(TCassetteId::Upper).Notes, Case.UpperAfter);
  EXPECT_EQ(Device.Notes().Cassette(TCassetteId::Lower).Notes, Case.LowerAfter);
  // The reply has been sent but neither ACKed nor NAKed, so the exchange is still open.
  EXPECT_FALSE(Device.Idle()) << "waits for the host's answer";
}

using namespace Wire;
// Stands in the table for TField::Count, which is why it is false: a field marked with it is
// compared as one byte, while an unmarked field is a two-digit count.
constexpr bool kRaw = false;

// clang-format off
const TReplyCase kReplies[] = {
    {"Status", Command::Status, {}, 10, 10, true, ReplyLength::Status,
     {{StatusReply::ErrorCause, '0', kRaw}, {StatusReply::Sensor0, 0x03, kRaw}, {StatusReply::Sensor1, 0x00, kRaw}}, 10, 10},
    {"StatusUpperEmpty", Command::Status, {}, 0, 10, true, ReplyLength::Status,
     {{StatusReply::ErrorCause, '0', kRaw}, {StatusReply::Sensor0, 0x07, kRaw}}, 0, 10},
    {"StatusUpperMissing", Command::Status, {}, 10, 10, false, ReplyLength::Status,
     {{StatusReply::ErrorCause, 'E', kRaw}, {StatusReply::Sensor0, 0x02, kRaw}}, 10, 10},
    {"Purge", Command::Purge, {}, 10, 10, true, ReplyLength::Purge, {{PurgeReply::ErrorCause, '0', kRaw}}, 10, 10},
    {"TestUpper", Command::TestUpper, {}, 10, 10, true, ReplyLength::OneBillTest,
     {{OneBillTestReply::ErrorCause, '0', kRaw}, {OneBillTestReply::Rejected, 1}}, 9, 10},
    {"TestLower", Command::TestLower, {}, 10, 10, true, ReplyLength::OneBillTest,
     {{OneBillTestReply::ErrorCause, '0', kRaw}, {OneBillTestReply::Rejected, 1}}, 10, 9},
    {"TestLowerEmpty", Command::TestLower, {}, 10, 0, true, ReplyLength::OneBillTest,
     {{OneBillTestReply::ErrorCause, '@', kRaw}, {OneBillTestReply::Rejected, 0}}, 10, 0},
    {"DispenseUpper", Command::DispenseUpper, Digits(5), 10, 10, true, ReplyLength::Dispense,
     {{DispenseReply::Withdraw, 5}, {DispenseReply::Dispensed, 5}, {DispenseReply::ErrorCause, '0', kRaw}, {DispenseReply::Rejected, 0}},
     5, 10},
    {"DispenseLowerSixty", Command::DispenseLower, Digits(60), 100, 100, true, ReplyLength::Dispense,
     {{DispenseReply::Withdraw, 60}, {DispenseReply::Dispensed, 60}, {DispenseReply::ErrorCause, '0', kRaw}}, 100, 40},
    {"DispenseUpperRunsEmpty", Command::DispenseUpper, Digits(5), 3, 10, true, ReplyLength::Dispense,
     {{DispenseReply::Withdraw, 3}, {DispenseReply::Dispensed, 3}, {DispenseReply::ErrorCause, '8', kRaw}}, 0, 10},
    {"DispenseLowerRunsEmpty", Command::DispenseLower, Digits(5), 10, 2, true, ReplyLength::Dispense,
     {{DispenseReply::Withdraw, 2}, {DispenseReply::Dispensed, 2}, {DispenseReply::ErrorCause, '@', kRaw}}, 10, 0},
    {"DispenseUpperMissing", Command::DispenseUpper, Digits(5), 10, 10, false, ReplyLength::Dispense,
     {{DispenseReply::Withdraw, 0}, {DispenseReply::ErrorCause, 'E', kRaw}}, 10, 10},
    {"DispenseZeroIsNoteRequestError", Command::DispenseUpper, Digits(0), 10, 10, true, ReplyLength::Dispense,
     {{DispenseReply::Withdraw, 0}, {DispenseReply::Dispensed, 0}, {DispenseReply::ErrorCause, ';', kRaw}}, 10, 10},
    {"DispenseSixtyOneIsNoteRequestError", Command::DispenseLower, Digits(61), 100, 100, true, ReplyLength::Dispense,
     {{DispenseReply::Dispensed, 0}, {DispenseReply::ErrorCause, ';', kRaw}}, 100, 100},
    {"DispenseNonDigitsIsNoteRequestError", Command::DispenseUpper, {'0', ':'}, 100, 100, true, ReplyLength::Dispense,
     {{DispenseReply::ErrorCause, ';', kRaw}}, 100, 100},
    {"DispenseUpperLower", Command::DispenseUpperLower, {'1', '2', '0', '7'}, 100, 100, true, ReplyLength::DispenseUpperLower,
     {{UpperLowerReply::UpperWithdraw, 12}, {UpperLowerReply::UpperDispensed, 12}, {UpperLowerReply::UpperRejected, 0},
      {UpperLowerReply::LowerWithdraw, 7}, {UpperLowerReply::LowerDispensed, 7}, {UpperLowerReply::LowerRejected, 0},
      {UpperLowerReply::ErrorCause, '0', kRaw}},
     88, 93},
    {"DispenseUpperLowerUpperRunsEmptyLowerUntouched", Command::DispenseUpperLower, {'0', '5', '0', '5'}, 2, 100, true,
     ReplyLength::DispenseUpperLower,
     {{UpperLowerReply::UpperDispensed, 2}, {UpperLowerReply::LowerWithdraw, 0}, {UpperLowerReply::ErrorCause, '8', kRaw}},
     0, 100},
    {"DispenseUpperLowerLowerOnlyWithUpperMissing", Command::DispenseUpperLower, {'0', '0', '0', '5'}, 10, 10, false,
     ReplyLength::DispenseUpperLower,
     {{UpperLowerReply::UpperWithdraw, 0}, {UpperLowerReply::LowerDispensed, 5}, {UpperLowerReply::ErrorCause, '0', kRaw}},
     10, 5},
    {"DispenseUpperLowerNothingIsNoteRequestError", Command::DispenseUpperLower, {'0', '0', '0', '0'}, 10, 10, true,
     ReplyLength::DispenseUpperLower, {{UpperLowerReply::ErrorCause, ';', kRaw}, {UpperLowerReply::UpperWithdraw, 0}}, 10, 10},
    {"UnknownCommandIsUndefined", 'P', {}, 10, 10, true, ReplyLength::Status, {{StatusReply::ErrorCause, '7', kRaw}}, 10, 10},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Device, CommandReply, testing::ValuesIn(kReplies),
                         [](const testing::TestParamInfo<TReplyCase>& Info) { return Info.param.Name; });

// ---- Rejects ------------------------------------------------------------

TEST(Rejects, SameSeedSameRepliesAndTheCountsAddUp) {
  TVirtualDispenserConfig Config = Unpaced();
  Config.Notes.RejectRate = 0.3;
  // High enough that rejects do not cut these dispenses short at this seed; each round must
  // deliver its full 20 notes for the sums below to hold.
  Config.Notes.MaxRejects = 99;
  Config.Notes.Seed = 42;
  TVirtualDispenser First(Config), Second(Config);
  for (int Round = 0; Round < 3; ++Round) {
    const auto A = BytesOf(First.Receive(CommandFrame(Command::DispenseUpper, Digits(20)), TWireTime(0)));
    const auto B = BytesOf(Second.Receive(CommandFrame(Command::DispenseUpper, Digits(20)), TWireTime(0)));
    ASSERT_EQ(A, B);
    // Ends the exchange on both devices alike, so that they enter the next round in the same
    // state.
    First.Receive(kAck, TWireTime(0));
    Second.Receive(kAck, TWireTime(0));
  }
  EXPECT_EQ(First.Notes().Cassette(TCassetteId::Upper).Notes, Second.Notes().Cassette(TCassetteId::Upper).Notes);
  EXPECT_GT(First.Notes().RejectTray(), 0);
  // A cassette starts with 500 notes by default and three rounds deliver 60. A rejected note
  // leaves the cassette for the tray without being delivered, so what is left plus the tray must
  // be 440, however many rejects there were.
  EXPECT_EQ(First.Notes().Cassette(TCassetteId::Upper).Notes + First.Notes().RejectTray(), 500 - 60);

  // A fourth dispense checks the same bookkeeping inside a single reply: a rejected note is
  // replaced by another, so 20 are still dispensed and the withdrawn count exceeds 20 by the
  // rejects.
  const auto Out = BytesOf(First.Receive(CommandFrame(Command::DispenseUpper, Digits(20)), TWireTime(0)));
  const std::vector<uint8_t> Payload = ReplyPayload(Out.at(1));
  EXPECT_EQ(CountAt(Payload, DispenseReply::Dispensed), 20);
  EXPECT_EQ(CountAt(Payload, DispenseReply::Withdraw),
            CountAt(Payload, DispenseReply::Dispensed) + CountAt(Payload, DispenseReply::Rejected));
  EXPECT_EQ(Payload[DispenseReply::ErrorCause], '0');
}

TEST(Rejects, TooManyRejectsStopTheDispenseWithOverReject) {
  TVirtualDispenserConfig Config = Unpaced();
  Config.Notes.RejectRate = 1.0;
  // With each note rejected, four are tolerated and the fifth goes over the limit and ends the
  // dispense: 5 withdrawn, 0 dispensed, 5 rejected, although 10 were asked for.
  Config.Notes.MaxRejects = 4;
  TVirtualDispenser Device(Config);
  const auto Out = BytesOf(Device.Receive(CommandFrame(Command::DispenseLower, Digits(10)), TWireTime(0)));
  const std::vector<uint8_t> Payload = ReplyPayload(Out.at(1));
  EXPECT_EQ(CountAt(Payload, DispenseReply::Withdraw), 5);
  EXPECT_EQ(CountAt(Payload, DispenseReply::Dispensed), 0);
  EXPECT_EQ(CountAt(Payload, DispenseReply::Rejected), 5);
  EXPECT_EQ(Payload[DispenseReply::ErrorCause], 'D');
  // The over-reject does not lock the device: the next command gets its ACK and reply, even though
  // the host never answered the previous reply.
  ASSERT_EQ(Device.Receive(CommandFrame(Command::Status), TWireTime(0)).size(), 2u);
}

// ---- What the device did (kesmar-sim --stats) ----------------------------

TEST(Stats, CountFramesNaksRepliesAndTheNotesOfEveryCommandCarriedOut) {
  // Walks through two commands with one injected NAK, one spoiled reply and one bad frame. Frames
  // counts the four frames received, Commands the two carried out, and Replies the three sends:
  // the spoiled dispense reply, its resend and the test reply.
  TVirtualDispenserConfig Config = Unpaced();
  Config.Notes.RejectRate = 0.5;
  Config.Notes.MaxRejects = 99;
  TVirtualDispenser Device(Config);
  Device.Inject(TFault::NakFrames(1));
  Device.Inject(TFault::BadBlockChecks(1));

  // Uses up the injected NAK: the frame itself is good and is counted, but no notes move.
  EXPECT_EQ(BytesOf(Device.Receive(CommandFrame(Command::DispenseUpper, Digits(10)), TWireTime(0))), TBursts{kNak});
  // The spoiled block check affects the reply alone, so the dispense is carried out here and must
  // not be repeated by the resend.
  const auto Spoiled = BytesOf(Device.Receive(CommandFrame(Command::DispenseUpper, Digits(10)), TWireTime(0)));
  const auto Resent = BytesOf(Device.Receive(kNak, TWireTime(0)));
  Device.Receive(kAck, TWireTime(0));
  const auto Test = BytesOf(Device.Receive(CommandFrame(Command::TestLower), TWireTime(0)));
  Device.Receive(kAck, TWireTime(0));
  // A frame with a bad block check is counted, NAKed and not carried out.
  std::vector<uint8_t> Bad = CommandFrame(Command::Status);
  // Flipping one bit of the last byte, the block check, makes the frame wrong while its length and
  // framing stay intact.
  Bad.back() ^= 1;
  Device.Receive(Bad, TWireTime(0));

  // A resend comes without an ACK in front of it, so the reply is burst 0 here, while in Test it
  // is burst 1.
  const std::vector<uint8_t> Dispense = ReplyPayload(Resent.at(0));
  const TDeviceStats Stats = Device.Stats();
  EXPECT_EQ(Stats.Frames, 4u);
  // Counts the NAKs the device sent, the injected one and the one for the bad frame; the NAK from
  // the host is not among them.
  EXPECT_EQ(Stats.Naks, 2u);
  EXPECT_EQ(Stats.Commands, 2u);
  EXPECT_EQ(Stats.Replies, 3u);
  EXPECT_EQ(Stats.RepliesTaken, 2u);
  EXPECT_EQ(Stats.NotesDispensed, CountAt(Dispense, DispenseReply::Dispensed));
  // The note moved by TestLower goes to the reject tray and so adds to the rejected notes, not to
  // the dispensed ones.
  EXPECT_EQ(Stats.NotesDispensed, 10);
  EXPECT_EQ(Stats.NotesRejected,
            CountAt(Dispense, DispenseReply::Rejected) + CountAt(ReplyPayload(Test.at(1)), OneBillTestReply::Rejected));
  EXPECT_EQ(Stats.NotesRejected, Device.Notes().RejectTray());
  EXPECT_EQ(Spoiled.size(), 2u);
}

// ---- Pacing -------------------------------------------------------------

TEST(Pacing, NineThousandSixHundredBaudAndTheTurnarounds) {
  // Keeps the default pacing and sets both turnarounds, since the expected times below are built
  // from them. Times are in microseconds.
  TVirtualDispenserConfig Config;
  Config.AckTurnaround = milliseconds(2);
  Config.ReplyTurnaround = milliseconds(10);
  TVirtualDispenser Device(Config);
  const std::vector<TWireBurst> Out = Device.Receive(CommandFrame(Command::Status), TWireTime(5000));
  ASSERT_EQ(Out.size(), 2u);
  // The six bytes of the frame take their time on the line before the ACK.
  const TWireTime FrameIn(5000 + 6 * 1041);
  // The frame is in at 5000 + 6246 = 11246, so the ACK starts at 13246.
  EXPECT_EQ(Out[0].At, FrameIn + TWireTime(2000));
  // Ten bits at 9600 baud take 1041666 ns. The spacing is kept in nanoseconds because whole
  // microseconds would drift over a long burst.
  EXPECT_EQ(Out[0].Spacing, std::chrono::nanoseconds(1041666));
  // The reply turnaround runs from the end of the one-byte ACK: 13246 + 1041 + 10000 = 24287.
  EXPECT_EQ(Out[1].At, FrameIn + TWireTime(2000 + 1041 + 10000));
  // Rounding happens once for the whole distance: 9 * 1041.666 gives 9374, where nine rounded byte
  // times would give 9369.
  EXPECT_EQ(Out[1].ByteTime(9) - Out[1].At, TWireTime(9374));  // 9 byte times
  // The ten bytes of the Status reply keep the line busy for 10416 us, again rounded once.
  EXPECT_EQ(Device.LineFreeAt(), Out[1].At + TWireTime(10416));
}

// ---- The exchange -------------------------------------------------------

TEST(Exchange, HostNakHasTheSameReplySentAgainUpToTheLimit) {
  TVirtualDispenserConfig Config = Unpaced();
  // The limit includes the first send, so it leaves room for two resends and the third NAK ends
  // the exchange.
  Config.MaxReplySends = 3;
  TVirtualDispenser Device(Config);
  const auto First = BytesOf(Device.Receive(CommandFrame(Command::Status), TWireTime(0)));
  ASSERT_EQ(First.size(), 2u);
  EXPECT_EQ(BytesOf(Device.Receive(kNak, TWireTime(1000))), TBursts{First[1]});
  EXPECT_EQ(BytesOf(Device.Receive(kNak, TWireTime(2000))), TBursts{First[1]});
  EXPECT_TRUE(Device.Receive(kNak, TWireTime(3000)).empty()) << "three sends in all";
  EXPECT_TRUE(Device.Idle());
  // A resend repeats the stored reply and does not run the command again; for a dispense, running
  // it again would pay out twice.
  EXPECT_EQ(Device.Executed().Items(), std::vector<uint8_t>{Command::Status}) << "carried out once";
}

TEST(Exchange, HostAckEndsItAndALateAnswerIsIgnored) {
  TVirtualDispenser Device(Unpaced());
  Device.Receive(CommandFrame(Command::Purge), TWireTime(0));
  EXPECT_TRUE(Device.Receive(kAck, TWireTime(1000)).empty());
  EXPECT_TRUE(Device.Idle());
  // With the exchange over there is no reply left to send again, so a NAK now must not bring back
  // the old one.
  EXPECT_TRUE(Device.Receive(kNak, TWireTime(2000)).empty());
  EXPECT_TRUE(Device.Receive(kAck, TWireTime(3000)).empty());
}

TEST(Exchange, BadFrameGetsNakIsNotCarriedOutAndTheResendIsAnswered) {
  TVirtualDispenser Device(Unpaced());
  std::vector<uint8_t> Bad = CommandFrame(Command::DispenseUpper, Digits(5));
  Bad.back() ^= 1;
  EXPECT_EQ(BytesOf(Device.Receive(Bad, TWireTime(0))), TBursts{kNak});
  EXPECT_TRUE(Device.Executed().Items().empty());
  const auto Out = BytesOf(Device.Receive(CommandFrame(Command::DispenseUpper, Digits(5)), TWireTime(1000)));
  ASSERT_EQ(Out.size(), 2u);
  EXPECT_EQ(Out[0], kAck);
  // Verdicts are kept in order of arrival, for refused frames as well as good ones, whereas
  // Executed holds just what was carried out.
  EXPECT_EQ(Device.Verdicts().Items(), (std::vector{TFrameVerdict::BadBlockCheck, TFrameVerdict::Good}));
}

TEST(Exchange, AFrameCutShortIsDroppedWhenTheNextOneComesAfterAGap) {
  TVirtualDispenser Device(Unpaced());
  const std::vector<uint8_t> Frame = CommandFrame(Command::DispenseUpper, Digits(5));
  // Five bytes stop short of the frame's end, so the device holds them and answers nothing yet.
  EXPECT_TRUE(Device.Receive(std::span(Frame).first(5), TWireTime(0)).empty());
  // Half a second of silence makes the device discard the held bytes. Otherwise the start of the
  // Status frame would be taken as the rest of the dispense and both would be lost.
  const auto Out = BytesOf(Device.Receive(CommandFrame(Command::Status), TWireTime(500000)));
  ASSERT_EQ(Out.size(), 2u);
  EXPECT_EQ(Out[0], kAck);
  EXPECT_EQ(ReplyPayload(Out[1])[0], Command::Status);
}

// A host that went away in the middle of a frame leaves nothing behind for
// the next one, however soon it comes.
TEST(Exchange, AFrameBegunByAHostThatWentAwayIsGivenUp) {
  TVirtualDispenser Device(Unpaced());
  const std::vector<uint8_t> Frame = CommandFrame(Command::DispenseUpper, Digits(5));
  Device.Receive(std::span(Frame).first(5), TWireTime(0));
  // The next frame comes just 1 ms after the fragment, instead of the long gap of the test before,
  // so it is this call that has to clear the held bytes.
  Device.HostGone(TWireTime(500));
  const auto Out = BytesOf(Device.Receive(CommandFrame(Command::Status), TWireTime(1000)));
  ASSERT_EQ(Out.size(), 2u);
  EXPECT_EQ(Out[0], kAck);
}

// Told to stop, the device finishes the exchange under way, resend and
// all, and carries out no frame that comes after: what it counts once idle
// is all it will ever carry out.
TEST(Exchange, ARetiredDeviceEndsTheExchangeUnderWayAndTakesNoNewFrame) {
  TVirtualDispenser Device(Unpaced());
  Device.Receive(CommandFrame(Command::DispenseUpper, Digits(2)), TWireTime(0));
  // Called while the reply is still unanswered, so the NAK and the ACK below belong to the
  // exchange under way and must still be honoured.
  Device.Retire();
  EXPECT_EQ(Device.Receive(kNak, milliseconds(20)).size(), 1u) << "the reply sent again";
  EXPECT_TRUE(Device.Receive(kAck, milliseconds(40)).empty());
  EXPECT_TRUE(Device.Idle());
  // The refused frame gets no answer at all, not even a NAK, and is left out of Frames as well,
  // which stays at 1.
  EXPECT_TRUE(Device.Receive(CommandFrame(Command::DispenseUpper, Digits(2)), milliseconds(60)).empty());
  const TDeviceStats Stats = Device.Stats();
  EXPECT_EQ(Stats.Frames, 1u);
  EXPECT_EQ(Stats.Commands, 1u);
  EXPECT_EQ(Stats.RepliesTaken, 1u);
  EXPECT_EQ(Stats.NotesDispensed, 2);
}

struct TFloodLeftCase {
  const char* Name;
  bool Paced;
  // Zero when unpaced, because the frame's bytes then take no time on the line.
  TWireTime FrameIn;  // the six bytes of a Status frame on the line
};

void PrintTo(const TFloodLeftCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Runs paced and unpaced, because answers pile up in both: unpaced bytes take no time, but the
// turnarounds of each exchange still do.
class FloodLeft : public testing::TestWithParam<TFloodLeftCase> {};

// A host that sent Status after Status without reading had answers
// scheduled far past its going: each needs more time on the line than its
// frame. They go with it, and the next host's ACK comes a turnaround after
// its frame, as on a quiet line.
TEST_P(FloodLeft, TheNextHostIsAnsweredAtOnce) {
  TVirtualDispenserConfig Config;
  Config.Paced = GetParam().Paced;
  TVirtualDispenser Device(Config);
  const std::vector<uint8_t> Status = CommandFrame(Command::Status);
  const TWireTime Gone(2'000'000);
  // A six-byte frame takes about 6250 us, so the frames follow each other without a gap and the
  // last one starts at 1868750, before the host goes. Even unpaced, an answer needs 2 ms + 10 ms
  // of turnarounds, so 300 of them run to some 3.6 s.
  for (int Frame = 0; Frame < 300; ++Frame) Device.Receive(Status, TWireTime(Frame * 6250));
  // Guards the test's own premise: without a backlog reaching beyond the next frame, the check of
  // the ACK's time would pass even if nothing were discarded.
  ASSERT_GT(Device.LineFreeAt(), Gone + TWireTime(1'000'000)) << "the flood's answers reach past the host's going";

  Device.HostGone(Gone);
  const TWireTime Next = Gone + TWireTime(100'000);
  const std::vector<TWireBurst> Out = Device.Receive(Status, Next);
  ASSERT_EQ(Out.size(), 2u);
  EXPECT_EQ(Out[0].Bytes, kAck);
  // The next frame starts at 2.1 s, while the backlog reached past 3 s; an ACK still queued behind
  // it would come about a second or more too late.
  EXPECT_EQ(Out[0].At, Next + GetParam().FrameIn + Config.AckTurnaround);
  EXPECT_EQ(ReplyPayload(Out[1].Bytes)[0], Command::Status);
}

// clang-format off
const TFloodLeftCase kFloodsLeft[] = {
    {"Paced", true, TWireTime(6 * 1041)},
    {"Unpaced", false, TWireTime(0)},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Exchange, FloodLeft, testing::ValuesIn(kFloodsLeft),
                         [](const testing::TestParamInfo<TFloodLeftCase>& Info) { return Info.param.Name; });

// The new frame gives up the unanswered Status reply. A host that lost a reply can therefore go on
// with another command without answering first.
TEST(Exchange, ANewFrameWhileAReplyWaitsForItsAnswerIsTaken) {
  TVirtualDispenser Device(Unpaced());
  Device.Receive(CommandFrame(Command::Status), TWireTime(0));
  const auto Out = BytesOf(Device.Receive(CommandFrame(Command::Purge), TWireTime(5000)));
  ASSERT_EQ(Out.size(), 2u);
  EXPECT_EQ(ReplyPayload(Out[1])[0], Command::Purge);
}

// ---- Faults -------------------------------------------------------------

TEST(Faults, NakFramesAnswersTheNextFramesWithNakAndCarriesNothingOut) {
  TVirtualDispenser Device(Unpaced());
  // The count goes down by one with each frame answered, so the third frame gets its ACK and is
  // the one command carried out.
  Device.Inject(TFault::NakFrames(2));
  EXPECT_EQ(BytesOf(Device.Receive(CommandFrame(Command::Status), TWireTime(0))), TBursts{kNak});
  EXPECT_EQ(BytesOf(Device.Receive(CommandFrame(Command::Status), TWireTime(1000))), TBursts{kNak});
  EXPECT_EQ(BytesOf(Device.Receive(CommandFrame(Command::Status), TWireTime(2000))).at(0), kAck);
  EXPECT_EQ(Device.Executed().Items().size(), 1u);
}

TEST(Faults, OddAnswerIsNeitherAckNorNak) {
  TVirtualDispenser Device(Unpaced());
  Device.Inject(TFault::OddAnswers(1, 0x1B));
  EXPECT_EQ(BytesOf(Device.Receive(CommandFrame(Command::Status), TWireTime(0))), TBursts{{0x1B}});
  EXPECT_TRUE(Device.Executed().Items().empty());
  // No reply follows an odd answer, so there is nothing to wait for and the device is ready for
  // the next frame.
  EXPECT_TRUE(Device.Idle());
}

TEST(Faults, SilentAfterAckCarriesTheCommandOutButSendsNoReply) {
  TVirtualDispenser Device(Unpaced());
  Device.Inject(TFault::SilentAfterAcks(1));
  EXPECT_EQ(BytesOf(Device.Receive(CommandFrame(Command::DispenseUpper, Digits(2)), TWireTime(0))), TBursts{kAck});
  // The notes are gone, 500 - 2 = 498, although the host hears nothing after the ACK; sending the
  // command again would dispense a second time.
  EXPECT_EQ(Device.Notes().Cassette(TCassetteId::Upper).Notes, 498);
  EXPECT_TRUE(Device.Idle());
}

TEST(Faults, LateAckComesThePauseLateAndTheReplyFollowsIt) {
  TVirtualDispenser Device(Unpaced());
  Device.Inject(TFault::LateAcks(1, milliseconds(600)));
  const std::vector<TWireBurst> Out = Device.Receive(CommandFrame(Command::DispenseUpper, Digits(2)), TWireTime(0));
  ASSERT_EQ(Out.size(), 2u);
  EXPECT_EQ(Out[0].Bytes, kAck);
  // The pause is added to the normal 2 ms turnaround, which puts the ACK at 602 ms.
  EXPECT_EQ(Out[0].At, milliseconds(2) + milliseconds(600));
  // The reply is timed from the end of the delayed ACK, so the two keep their order and their
  // usual distance.
  EXPECT_EQ(Out[1].At, Out[0].End() + milliseconds(10));
  EXPECT_EQ(Device.Notes().Cassette(TCassetteId::Upper).Notes, 498) << "carried out all the same";
  // Used up: the next frame is answered on time.
  Device.Receive(kAck, milliseconds(700));
  EXPECT_EQ(Device.Receive(CommandFrame(Command::Status), milliseconds(1000)).at(0).At, milliseconds(1002));
}

TEST(Faults, BadBlockCheckSpoilsOnlyTheNextRepliesSent) {
  TVirtualDispenser Device(Unpaced());
  Device.Inject(TFault::BadBlockChecks(1));
  const auto Out = BytesOf(Device.Receive(CommandFrame(Command::Status), TWireTime(0)));
  const std::vector<uint8_t>& Bad = Out.at(1);
  // The block check is the last byte and covers the bytes before it, so recomputing it over all
  // but the last byte must disagree here.
  EXPECT_NE(Bcc(Bad, Bad.size() - 1), Bad.back());
  const auto Resent = BytesOf(Device.Receive(kNak, TWireTime(1000)));
  ASSERT_EQ(Resent.size(), 1u);
  // The fault spoils one send and not the stored reply, which is why the resend is good.
  EXPECT_EQ(Bcc(Resent[0], Resent[0].size() - 1), Resent[0].back());
  EXPECT_TRUE(std::equal(Bad.begin(), Bad.end() - 1, Resent[0].begin())) << "only the block check differs";
}

TEST(Faults, SplitReplySendsTwoPiecesWithThePauseBetween) {
  TVirtualDispenser Device;  // paced: the pause follows the first piece's last byte
  Device.Inject(TFault::SplitReplies(1, 4, milliseconds(350)));
  const std::vector<TWireBurst> Out = Device.Receive(CommandFrame(Command::Status), TWireTime(0));
  // The ACK and the two pieces of the ten-byte reply, 4 + 6.
  ASSERT_EQ(Out.size(), 3u);
  EXPECT_EQ(Out[1].Bytes.size(), 4u);
  EXPECT_EQ(Out[2].Bytes.size(), 6u);
  EXPECT_EQ(Out[2].At - Out[1].End(), milliseconds(350));
  std::vector<uint8_t> Joined = Out[1].Bytes;
  // Neither piece is a complete frame, so they are put together before the payload is read.
  Joined.insert(Joined.end(), Out[2].Bytes.begin(), Out[2].Bytes.end());
  EXPECT_EQ(ReplyPayload(Joined)[0], Command::Status);
}

TEST(Faults, TrailingBytesFollowAGoodReply) {
  TVirtualDispenser Device(Unpaced());
  Device.Inject(TFault::TrailingBytes(1, 3));
  const auto Out = BytesOf(Device.Receive(CommandFrame(Command::Status), TWireTime(0)));
  // The three extra bytes travel in the same burst as the reply, so a reader sees 13 bytes in one
  // run and not a third burst.
  ASSERT_EQ(Out.at(1).size(), ReplyLength::Status + 3u);
  ReplyPayload({Out[1].begin(), Out[1].begin() + ReplyLength::Status});
}

TEST(Faults, GarbageComesAfterTheExchangeEnds) {
  TVirtualDispenser Device(Unpaced());
  Device.Inject(TFault::Garbage(1, 8, milliseconds(50)));
  Device.Receive(CommandFrame(Command::Status), TWireTime(0));
  // The host's ACK closes the exchange, and the garbage is what this call returns: ACK at 20000
  // plus the pause of 50000 gives 70000.
  const std::vector<TWireBurst> Out = Device.Receive(kAck, TWireTime(20000));
  ASSERT_EQ(Out.size(), 1u);
  EXPECT_EQ(Out[0].Bytes.size(), 8u);
  EXPECT_EQ(Out[0].At, TWireTime(70000));
  // The garbage does not disturb the next exchange, which gets its ACK and reply as usual.
  EXPECT_TRUE(Device.Receive(CommandFrame(Command::Status), TWireTime(100000)).size() == 2u);
  EXPECT_TRUE(Device.Receive(kAck, TWireTime(120000)).empty()) << "used up";
}

TEST(Faults, UnpromptedBytesWaitForTheLineToBeFree) {
  TVirtualDispenser Device;
  const std::vector<TWireBurst> Out = Device.Receive(CommandFrame(Command::Status), TWireTime(0));
  // At 1000 us the paced frame is still coming in and its answers are already scheduled, so the
  // bytes start where the reply ends instead of mixing with it.
  const TWireBurst Noise = Device.SendUnprompted({0xAA, 0xBB}, TWireTime(1000));
  EXPECT_EQ(Noise.At, Out.back().End());
  EXPECT_EQ(Noise.Bytes, (std::vector<uint8_t>{0xAA, 0xBB}));
}

// ---- Memory over a long run ----------------------------------------------

// Whatever the host sends, the device keeps only its latest verdicts and
// commands: a flood costs no memory that stays.
TEST(Memory, AFloodKeepsOnlyTheLatestVerdictsAndCommands) {
  TVirtualDispenser Device(Unpaced());
  // A fixed seed makes the flood of 256 * 4096 bytes, 1 MiB, the same on each run.
  std::mt19937 Random(7);
  std::vector<uint8_t> Chunk(4096);
  TWireTime At{0};
  for (int i = 0; i < 256; ++i, At += TWireTime(1000)) {
    for (uint8_t& Byte : Chunk) Byte = static_cast<uint8_t>(Random());
    Device.Receive(Chunk, At);
  }
  // The 200 ms of silence lets the device drop whatever unfinished frame the noise left behind, so
  // this Status is recognised as a frame of its own.
  Device.Receive(CommandFrame(Command::Status), At + TWireTime(200000));
  // Total goes on counting after old items have been dropped, which proves here that the history
  // really overflowed; Items holds what is still kept.
  EXPECT_GT(Device.Verdicts().Total(), 2 * TVirtualDispenser::kHistory) << "the flood made many frames";
  const std::vector<TFrameVerdict> Verdicts = Device.Verdicts().Items();
  ASSERT_EQ(Verdicts.size(), TVirtualDispenser::kHistory);
  EXPECT_EQ(Verdicts.back(), TFrameVerdict::Good);
  ASSERT_FALSE(Device.Executed().Items().empty());
  // An upper bound and not an exact size, because how many random frames happen to be carried out
  // is not what the test is about.
  EXPECT_LE(Device.Executed().Items().size(), TVirtualDispenser::kHistory);
  EXPECT_EQ(Device.Executed().Items().back(), Command::Status);
}

// The host's bytes are taken no faster than the line carries them, so the
// device's idea of when they came never runs away from the clock.
TEST(Memory, ReceiveRoomIsWhatTheLineCarriesInTheTimeAhead) {
  const TWireTime Now = milliseconds(1000);
  const TWireTime Ahead = milliseconds(50);
  TVirtualDispenser Device;  // 9600 baud: a byte every 1041 us
  // 50 ms / 1041.666 us gives 48 whole bytes.
  EXPECT_EQ(Device.ReceiveRoom(Now, Ahead), 48u) << "an idle line";
  // These bytes form no frame, yet they occupy the line for about 10.4 ms, which takes 10 bytes
  // off the room.
  Device.Receive(std::vector<uint8_t>(10, '0'), Now);
  EXPECT_EQ(Device.ReceiveRoom(Now, Ahead), 38u);
  Device.Receive(std::vector<uint8_t>(100, '0'), Now);
  EXPECT_EQ(Device.ReceiveRoom(Now, Ahead), 0u) << "110 bytes are in only at 1114 ms";
  // Looking ahead to 1150 ms from a line busy until about 1114.6 ms leaves 35.4 ms, enough for 34
  // bytes.
  EXPECT_EQ(Device.ReceiveRoom(Now + milliseconds(100), Ahead), 34u);
  // Without pacing the line sets no limit, so the caller may hand over as much as it has.
  EXPECT_EQ(TVirtualDispenser(Unpaced()).ReceiveRoom(Now, Ahead), SIZE_MAX);
}

}  // namespace
