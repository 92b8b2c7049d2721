// The device of a recorded session, in virtual time: what it answers to the
// host's units, after which delays, and what it says when the host differs
// from the record or goes past its end.
#include <gtest/gtest.h>

#include <ostream>

#include "CaptureReader.h"
#include "ReplayDevice.h"

namespace {

using namespace std::chrono_literals;
using TBytes = std::vector<uint8_t>;

// Each whole frame ends in the XOR of all bytes before it: here 04^50^02^46^03 is 13. A new frame
// needs its last byte worked out the same way.
const TBytes kStatus = {0x04, 0x50, 0x02, 0x46, 0x03, 0x13};
const TBytes kLower5 = {0x04, 0x50, 0x02, 0x55, 0x30, 0x35, 0x03, 0x05};
const TBytes kLower7 = {0x04, 0x50, 0x02, 0x55, 0x30, 0x37, 0x03, 0x07};
const TBytes kPurge = {0x04, 0x50, 0x02, 0x44, 0x03, 0x11};
const TBytes kStatusReply = {0x01, 0x50, 0x02, 0x46, 0x30, 0x30, 0x00, 0x00, 0x03, 0x16};
// One reply cut in two: the closing 05 of the tail is the XOR over the head and the rest of the
// tail together, so neither piece is a frame by itself.
const TBytes kLowerHead = {0x01, 0x50, 0x02, 0x55, 0x30, 0x35};
const TBytes kLowerTail = {0x30, 0x35, 0x30, 0x30, 0x30, 0x30, 0x03, 0x05};
const TBytes kAck = {0x06};
const TBytes kNak = {0x15};

// A large base for the recorded times. The answers are expected relative to the arrival of the
// host's bytes, so this value must not show in any result.
const TChunkTime kStart{1'765'000'000'000'000us};

TCaptureChunk Host(std::chrono::microseconds At, TBytes Bytes) {
  return {TChunkDirection::HostToDevice, kStart + At, std::move(Bytes)};
}
TCaptureChunk Device(std::chrono::microseconds At, TBytes Bytes) {
  return {TChunkDirection::DeviceToHost, kStart + At, std::move(Bytes)};
}

// Status; a lower dispense whose reply came in two pieces; a status the
// device NAKed, sent again.
const std::vector<TCaptureChunk> kSession = {
    Host(0ms, kStatus),         Device(2ms, kAck),
    Device(12ms, kStatusReply), Host(20ms, kAck),
    Host(1s, kLower5),          Device(1002ms, kAck),
    Device(1500ms, kLowerHead), Device(1850ms, kLowerTail),
    Host(1860ms, kAck),         Host(3s, kStatus),
    Device(3002ms, kNak),       Host(3010ms, kStatus),
    Device(3012ms, kAck),       Device(3022ms, kStatusReply),
    Host(3030ms, kAck),
};

// Every test gets a fresh device at the start of the record. A step is a host chunk with the
// device chunks up to the next host chunk, each delayed from the host's: the dispense at 1 s gives
// 2, 500 and 850 ms. Notes count chunks of both directions from 1, which makes the dispense frame
// 5 and the NAKed status frame 10.
TReplayDevice Replay(TReplayConfig Config = {}) { return TReplayDevice(ReplaySteps(kSession), Config); }

struct TAnswered {
  TWireTime At;
  TBytes Bytes;
  bool operator==(const TAnswered&) const = default;
};

// At is the virtual moment the host's bytes arrive, so nothing sleeps and the expected times are
// exact.
std::vector<TAnswered> Answers(TReplayDevice& Device, const TBytes& Bytes, TWireTime At) {
  std::vector<TAnswered> Answered;
  for (const TWireBurst& Burst : Device.Receive(Bytes, At)) Answered.push_back({Burst.At, Burst.Bytes});
  return Answered;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TAnswered. The int keeps a byte from printing as a character, and std::dec puts the stream back
// for the next time value.
void PrintTo(const TAnswered& Answer, std::ostream* Out) {
  *Out << Answer.At.count() << "us:";
  for (const uint8_t Byte : Answer.Bytes) *Out << ' ' << std::hex << int{Byte} << std::dec;
}

// The host's pauses differ from the recorded ones on purpose: the dispense comes at 5 s and its
// tail is still due 850 ms later. The same status bytes get three different answers, since the
// position in the record decides and not the bytes alone.
TEST(ReplayDevice, AnswersTheRecordedHostWithTheRecordedBytesAfterTheRecordedDelays) {
  TReplayDevice Device = Replay();
  EXPECT_EQ(Answers(Device, kStatus, 100ms), (std::vector<TAnswered>{{102ms, kAck}, {112ms, kStatusReply}}));
  EXPECT_TRUE(Answers(Device, kAck, 120ms).empty());
  EXPECT_EQ(Answers(Device, kLower5, 5s),
            (std::vector<TAnswered>{{5002ms, kAck}, {5500ms, kLowerHead}, {5850ms, kLowerTail}}));
  EXPECT_TRUE(Answers(Device, kAck, 6s).empty());
  EXPECT_EQ(Answers(Device, kStatus, 7s), (std::vector<TAnswered>{{7002ms, kNak}}));
  EXPECT_EQ(Answers(Device, kStatus, 7010ms), (std::vector<TAnswered>{{7012ms, kAck}, {7022ms, kStatusReply}}));
  EXPECT_TRUE(Device.TakeNotes().empty());
  EXPECT_EQ(Device.Differences(), 0u);
}

// Delays are divided by the speed: 2 ms and 12 ms become 1 ms and 6 ms after the arrival at 100
// ms.
TEST(ReplayDevice, ScalesTheDelaysBySpeed) {
  TReplayDevice Device = Replay({.Speed = 2.0});
  EXPECT_EQ(Answers(Device, kStatus, 100ms), (std::vector<TAnswered>{{101ms, kAck}, {106ms, kStatusReply}}));
}

// The first three bytes bring no answer. The delays run from the piece that completes the frame,
// so the ACK is due at 130 + 2 ms and not at 100 + 2 ms.
TEST(ReplayDevice, AFrameInPiecesIsAnsweredFromTheLastPiece) {
  TReplayDevice Device = Replay();
  EXPECT_TRUE(Answers(Device, TBytes(kStatus.begin(), kStatus.begin() + 3), 100ms).empty());
  EXPECT_EQ(Answers(Device, TBytes(kStatus.begin() + 3, kStatus.end()), 130ms),
            (std::vector<TAnswered>{{132ms, kAck}, {142ms, kStatusReply}}));
}

// Frame 5 asks for 5 notes and the host sends 7: the command byte 55 agrees, so the recorded
// answer is given with its own delays and still speaks of 5. The ACK that follows matches frame 9
// and adds no note, while the count of differences stays at 1 after the notes are taken.
TEST(ReplayDevice, ADifferentCountIsAnsweredAsTheRecordedCommandAndSaidOnce) {
  TReplayDevice Device = Replay();
  Answers(Device, kStatus, 0ms);
  Answers(Device, kAck, 20ms);
  EXPECT_EQ(Answers(Device, kLower7, 1s),
            (std::vector<TAnswered>{{1002ms, kAck}, {1500ms, kLowerHead}, {1850ms, kLowerTail}}));
  EXPECT_EQ(Device.TakeNotes(), (std::vector<std::string>{"frame 5 of the record differs: expected 4 50 2 55 30 35 "
                                                          "3 5, received 4 50 2 55 30 37 3 7; answered as frame 5 "
                                                          "of the record"}));
  EXPECT_TRUE(Answers(Device, kAck, 2s).empty());
  EXPECT_TRUE(Device.TakeNotes().empty());
  EXPECT_EQ(Device.Differences(), 1u);
}

// The device expects frame 1 but skips ahead to frame 5, the next one with this command.
TEST(ReplayDevice, ACommandOutOfTurnIsAnsweredByItsNextRecordedExchange) {
  TReplayDevice Device = Replay();
  EXPECT_EQ(Answers(Device, kLower5, 0ms),
            (std::vector<TAnswered>{{2ms, kAck}, {500ms, kLowerHead}, {850ms, kLowerTail}}));
  const std::vector<std::string> Notes = Device.TakeNotes();
  ASSERT_EQ(Notes.size(), 1u);
  EXPECT_EQ(Notes[0],
            "frame 1 of the record differs: expected 4 50 2 46 3 13, received 4 50 2 55 30 35 3 5; answered as "
            "frame 5 of the record");
  // The record goes on after the step that answered.
  EXPECT_TRUE(Answers(Device, kAck, 1s).empty());
  // After frame 5 come the ACK of frame 9 and the status of frame 10, which was NAKed. An ACK and
  // a status reply here would mean that the device had gone back to frame 1.
  EXPECT_EQ(Answers(Device, kStatus, 2s), (std::vector<TAnswered>{{2002ms, kNak}}));
}

// No purge is in the record, so there is nothing to skip to. The position must stay at frame 1, or
// the status sent next would miss its recorded answer.
TEST(ReplayDevice, ACommandTheRecordNeverAnsweredGetsSilence) {
  TReplayDevice Device = Replay();
  EXPECT_TRUE(Answers(Device, kPurge, 0ms).empty());
  EXPECT_EQ(Device.TakeNotes(), (std::vector<std::string>{"frame 1 of the record differs: expected 4 50 2 46 3 13, "
                                                          "received 4 50 2 44 3 11; nothing later in the record "
                                                          "answers it"}));
  // The host that goes on as recorded is answered as recorded.
  EXPECT_EQ(Answers(Device, kStatus, 1s), (std::vector<TAnswered>{{1002ms, kAck}, {1012ms, kStatusReply}}));
}

// The same count of 7 that is tolerated by default ends a strict replay without an answer.
TEST(ReplayDevice, StrictStopsAtTheFirstDifferenceNamingIt) {
  TReplayDevice Device = Replay({.Strict = true});
  Answers(Device, kStatus, 0ms);
  Answers(Device, kAck, 20ms);
  EXPECT_TRUE(Answers(Device, kLower7, 1s).empty());
  EXPECT_TRUE(Device.Stopped());
  EXPECT_EQ(Device.TakeNotes(), (std::vector<std::string>{"frame 5 of the record differs: expected 4 50 2 55 30 35 "
                                                          "3 5, received 4 50 2 55 30 37 3 7; stopped at the first "
                                                          "difference"}));
  // Even the frame that was expected gets no answer now, and no second note: stopping is final.
  EXPECT_TRUE(Answers(Device, kLower5, 2s).empty());
  EXPECT_TRUE(Device.TakeNotes().empty());
}

TEST(ReplayDevice, PastTheRecordsEndTheDeviceIsSilentAndSaysSoOnce) {
  TReplayDevice Device = Replay();
  // Plays all seven host chunks to use up the record; their answers are checked elsewhere.
  // Reaching the end is no note in itself, only a frame that comes after it is.
  for (const auto& Chunk : kSession)
    if (Chunk.Direction == TChunkDirection::HostToDevice) Answers(Device, Chunk.Bytes, 0ms);
  ASSERT_TRUE(Device.TakeNotes().empty());
  EXPECT_TRUE(Answers(Device, kStatus, 10s).empty());
  EXPECT_TRUE(Answers(Device, kStatus, 11s).empty());
  EXPECT_EQ(Device.TakeNotes(), (std::vector<std::string>{"the record has run out: the device stays silent"}));
}

// A device chunk ahead of the first host chunk belongs to no step, yet it is still counted: the
// status becomes frame 2, so the numbers in the notes agree with the chunks in the file.
TEST(ReplaySteps, LeaveOutWhatTheDeviceSentBeforeTheHostSpoke) {
  const std::vector<TReplayStep> Steps = ReplaySteps({Device(0ms, {0x1B}), Host(1s, kStatus), Device(1002ms, kAck)});
  EXPECT_EQ(Steps, (std::vector<TReplayStep>{{2, kStatus, {{2ms, kAck}}}}));
}

// With no device chunk at all there would be nothing to answer, so the capture is refused when the
// steps are made and not during the replay.
TEST(ReplaySteps, RefuseACaptureWithoutTheDevicesSide) {
  EXPECT_THROW(ReplaySteps({Host(0ms, kStatus), Host(1s, kStatus)}), TCaptureError);
}

}  // namespace
