/*
 * Plays the device's side of the exchange as a state machine driven by the arrival time of each
 * byte, with no clock or thread of its own. Receive dates the bytes and passes them on one by one;
 * they either answer the reply under way or build up a frame, which is judged, answered and
 * carried out. Planned faults are taken at the step they disturb. Whatever is sent goes through
 * one transmitter, whose free time sets when a reply may follow its ACK.
 */
#include "VirtualDispenser.h"

#include <algorithm>
#include <cstdint>

#include "DeviceCommands.h"
#include "Protocol.h"

namespace {

std::chrono::nanoseconds Spacing(const TVirtualDispenserConfig& Config) {
  return Config.Paced ? Wire::ByteTime(Config.BaudRate) : std::chrono::nanoseconds(0);
}

}  // namespace

TVirtualDispenser::TVirtualDispenser(const TVirtualDispenserConfig& Config)
    : FConfig(Config),
      FNotes(Config.Notes),
      FFaults(Config.Faults),
      FTransmitter(Spacing(Config)),
      FByteTime(std::chrono::duration_cast<TWireTime>(Spacing(Config))),
      // A stream of its own, so that noise does not change which notes are rejected.
      FNoise(Config.Notes.Seed ^ 0x9E3779B9u) {}

std::vector<TWireBurst> TVirtualDispenser::Receive(std::span<const uint8_t> Bytes, TWireTime At) {
  std::vector<TWireBurst> Out;
  for (uint8_t Byte : Bytes) {
    // A byte starts when it is sent or when the one before it is in, whichever is later. With 1 ms
    // a byte, two bytes sent at 3 while the line is busy until 5 are in at 6 and 7.
    FReceivedUntil = std::max(At, FReceivedUntil) + FByteTime;
    TakeByte(Byte, FReceivedUntil, Out);
  }
  return Out;
}

size_t TVirtualDispenser::ReceiveRoom(TWireTime Now, TWireTime Ahead) const {
  // Unpaced bytes take no time, and the division below would be by zero.
  if (FByteTime.count() == 0) return SIZE_MAX;
  // With 1 ms a byte and 10 ms ahead, a line busy for 4 ms more has room for 6 bytes; one busy for
  // 12 ms gives a negative time, hence none.
  const TWireTime Free = Now + Ahead - std::max(Now, FReceivedUntil);
  return Free.count() < 0 ? 0 : static_cast<size_t>(Free / FByteTime);
}

TWireBurst TVirtualDispenser::SendUnprompted(std::vector<uint8_t> Bytes, TWireTime At) {
  return FTransmitter.Send(std::move(Bytes), At);
}

void TVirtualDispenser::HostGone(TWireTime At) {
  FAssembler.Reset();
  FState = TState::Listening;
  FTransmitter.GiveUpAfter(At);
}

void TVirtualDispenser::TakeByte(uint8_t Byte, TWireTime At, std::vector<TWireBurst>& Out) {
  if (At < FSilentUntil) return;
  if (FState == TState::AwaitingHostAnswer) {
    if (Byte == Wire::kAck || Byte == Wire::kNak) {
      TakeHostAnswer(Byte, At, Out);
      return;
    }
    // The host has moved on without answering: this byte starts a new frame.
    FState = TState::Listening;
  }
  // Tested only after the host's answer has been handled, so that a retired device can still
  // finish its exchange.
  if (FRetired) return;
  if (!FAssembler.Empty() && At - FLastByteAt > FConfig.FrameGap) FAssembler.Reset();
  FLastByteAt = At;
  // A late ACK or NAK between frames has nothing left to answer.
  if (FAssembler.Empty() && (Byte == Wire::kAck || Byte == Wire::kNak)) return;
  if (std::optional<std::span<const uint8_t>> Frame = FAssembler.Push(Byte)) Answer(*Frame, At, Out);
}

void TVirtualDispenser::TakeHostAnswer(uint8_t Byte, TWireTime At, std::vector<TWireBurst>& Out) {
  // With the default of 3, the first two NAKs each bring a resend; a third ends the exchange
  // without counting the reply as taken.
  if (Byte == Wire::kNak && FReplySends < FConfig.MaxReplySends) {
    SendReply(At + FConfig.ReplyTurnaround, Out);
    return;
  }
  if (Byte == Wire::kAck) ++FRepliesTaken;
  FState = TState::Listening;
  EndExchange(At, Out);
}

void TVirtualDispenser::Answer(std::span<const uint8_t> Frame, TWireTime At, std::vector<TWireBurst>& Out) {
  const TCommandFrame Command = JudgeFrame(Frame);
  FVerdicts.Add(Command.Verdict);
  const TWireTime AnswerAt = At + FConfig.AckTurnaround;
  // A bad frame is refused without asking for the fault, which stays planned for a good one.
  if (Command.Verdict != TFrameVerdict::Good || FFaults.Take(TFaultKind::NakFrame, Command.Command)) {
    ++FNaks;
    Send({Wire::kNak}, AnswerAt, Out);
    return;
  }
  // The odd byte replaces the ACK and the command is not carried out, so such a frame counts in
  // neither Naks nor Commands.
  if (std::optional<TFault> Odd = FFaults.Take(TFaultKind::OddAnswer, Command.Command)) {
    Send({Odd->Byte}, AnswerAt, Out);
    return;
  }
  const std::optional<TFault> Late = FFaults.Take(TFaultKind::LateAck, Command.Command);
  Send({Wire::kAck}, Late ? AnswerAt + Late->Pause : AnswerAt, Out);
  FExecuted.Add(Command.Command);
  FCommand = Command.Command;
  const std::optional<TFault> Wrong = FFaults.Take(TFaultKind::WrongCause, Command.Command);
  // Carried out once, here; a resend uses the stored bytes, so a NAK never dispenses notes twice.
  FReply = BuildReplyFrame(Wrong ? RefuseCommand(Command.Command, Wrong->Byte, FNotes)
                                 : ExecuteCommand(Command.Command, Command.Payload, FNotes));
  FReplySends = 0;
  // The command has been carried out by now and only its reply is withheld. The state stays
  // Listening, and a silence of zero lets the next byte in at once.
  if (std::optional<TFault> Silent = FFaults.Take(TFaultKind::SilentAfterAck, Command.Command)) {
    if (Silent->Silence.count() > 0) FSilentUntil = FTransmitter.FreeAt() + Silent->Silence;
    return;
  }
  FState = TState::AwaitingHostAnswer;
  SendReply(FTransmitter.FreeAt() + FConfig.ReplyTurnaround, Out);
}

void TVirtualDispenser::SendReply(TWireTime At, std::vector<TWireBurst>& Out) {
  ++FReplySends;
  ++FRepliesSent;
  // Faults spoil this copy alone, so a resend starts from the intact reply. The block check is
  // inverted before noise is appended, while it is still the last byte.
  std::vector<uint8_t> Bytes = FReply;
  if (FFaults.Take(TFaultKind::BadBlockCheck, FCommand)) Bytes.back() ^= 0xFF;
  if (std::optional<TFault> Trailing = FFaults.Take(TFaultKind::TrailingBytes, FCommand)) {
    const std::vector<uint8_t> Extra = Noise(Trailing->Count);
    Bytes.insert(Bytes.end(), Extra.begin(), Extra.end());
  }
  std::optional<TFault> Split = FFaults.Take(TFaultKind::SplitReply, FCommand);
  if (!Split) {
    Send(std::move(Bytes), At, Out);
    return;
  }
  // Zero splits in the middle, 9 bytes into 4 and 5. A point past the end is cut to the size,
  // leaving an empty second part that Send drops.
  const size_t At1 = std::min(Split->SplitAt == 0 ? Bytes.size() / 2 : Split->SplitAt, Bytes.size());
  Send({Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(At1)}, At, Out);
  Send({Bytes.begin() + static_cast<std::ptrdiff_t>(At1), Bytes.end()}, FTransmitter.FreeAt() + Split->Pause, Out);
}

TDeviceStats TVirtualDispenser::Stats() const {
  return {.Frames = FVerdicts.Total(),
          .Naks = FNaks,
          .Commands = FExecuted.Total(),
          .Replies = FRepliesSent,
          .RepliesTaken = FRepliesTaken,
          .NotesDispensed = FNotes.DispensedTotal(),
          .NotesRejected = FNotes.RejectTray()};
}

void TVirtualDispenser::EndExchange(TWireTime At, std::vector<TWireBurst>& Out) {
  if (std::optional<TFault> Garbage = FFaults.Take(TFaultKind::GarbageAfterExchange, FCommand))
    Send(Noise(Garbage->Count), At + Garbage->Pause, Out);
}

void TVirtualDispenser::Send(std::vector<uint8_t> Bytes, TWireTime At, std::vector<TWireBurst>& Out) {
  if (Bytes.empty()) return;
  Out.push_back(FTransmitter.Send(std::move(Bytes), At));
}

std::vector<uint8_t> TVirtualDispenser::Noise(size_t Count) {
  std::vector<uint8_t> Bytes(Count);
  for (uint8_t& Byte : Bytes) Byte = static_cast<uint8_t>(FNoise());
  return Bytes;
}
