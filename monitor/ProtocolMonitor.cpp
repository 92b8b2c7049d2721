/*
 * Follows both sides of a line byte by byte and reports log lines, deviations and finished
 * exchanges through callbacks. Host bytes are gathered into frames that open an exchange; device
 * bytes are then read as the answer and next as the reply, which the host's ACK or NAK settles.
 * FState says what is awaited, and in each state but Idle FExchange holds the command under way.
 * Deadlines are settled only when Feed, Advance or Finish brings a new time, so times must come in
 * order.
 */
#include "ProtocolMonitor.h"

#include <algorithm>

#include "ErrorCauses.h"
#include "ExchangeLimits.h"
#include "ExchangeTexts.h"
#include "Frame.h"
#include "MessageCodes.h"
#include "MessageText.h"
#include "NoteCounts.h"
#include "Protocol.h"
#include "ReplyCheck.h"
#include "Translate.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// Keeps a frame's length within the uint8_t that the block check takes.
constexpr size_t kLongestFrame = 255;

std::string Milliseconds(TMonitorTime Span) { return std::to_string(duration_cast<milliseconds>(Span).count()); }

const TCommandRow* RowOfByte(uint8_t Byte) {
  for (const TCommandRow& Row : CommandRows())
    if (Row.Byte == Byte) return &Row;
  return nullptr;
}

TBuffer AsBuffer(const std::vector<uint8_t>& Bytes) {
  TBuffer Buffer{};
  std::copy_n(Bytes.begin(), std::min(Bytes.size(), Buffer.size()), Buffer.begin());
  return Buffer;
}

bool CheckHolds(const std::vector<uint8_t>& Bytes) {
  return !Bytes.empty() && ReplyCheckHolds(AsBuffer(Bytes), static_cast<uint8_t>(Bytes.size()));
}

}  // namespace

// Deadlines are settled before the first byte, so a byte that comes too late meets the state its
// timeout left. All bytes of one call share the time At. A host frame begun here may go on in the
// next call.
void TProtocolMonitor::Feed(TSide From, TMonitorTime At, std::span<const uint8_t> Bytes) {
  Advance(At);
  for (const uint8_t Byte : Bytes) {
    if (From == TSide::Host)
      HostByte(Byte, At);
    else
      DeviceByte(Byte, At);
  }
  FlushUnframed();
}

// A time earlier than FNow changes nothing. The loop lets one call settle several missed reply
// attempts, each starting at the deadline of the one before: with 5 s allowed from time 0, a call
// at 11 s reports timeouts at 5 s and 10 s, if that many attempts are allowed. A byte exactly at
// its deadline is still in time.
void TProtocolMonitor::Advance(TMonitorTime At) {
  FNow = std::max(FNow, At);
  for (;;) {
    if (FState == TState::AwaitingAnswer) {
      const TMonitorTime Deadline = FExchange->FrameEnd + ExchangeLimit::AnswerTimeout();
      if (FNow <= Deadline) return;
      // The driver reads no byte and shows the zero it cleared its buffer with.
      Emit(TSide::Device, Deadline, MessageCode::kUnknownAnswer, FillIn(ExchangeText::kUnknownAnswer, {HexByte(0)}));
      // Copied before EndExchange drops the exchange; DeviceByte measures a late answer from it.
      FAnswerMissed = FExchange->FrameEnd;
      EndExchange(TCommandOutcome::UnknownAnswer);
      return;
    }
    if (FState != TState::AwaitingReply) return;
    const TMonitorTime Deadline = FExchange->AttemptStart + FExchange->Allowed;
    if (FNow <= Deadline) return;
    // A reply cut short by the deadline is closed with the bytes it has, and the host's answer is
    // awaited without a time limit.
    if (!FExchange->Reply.empty()) {
      CloseAttempt(Deadline);
      return;
    }
    // One silence is flagged once; its later timeouts give log lines only, until ExpectReply
    // clears the mark.
    if (!FExchange->LateFlagged) {
      FExchange->LateFlagged = true;
      Flag(TSide::Device, Deadline, TRule::LateReply,
           Tr("no reply began within {1} s of the {2}, the time the host waits",
              {std::to_string(FExchange->Allowed.count()), FExchange->Attempt == 1 ? "ACK" : "NAK"}));
    }
    Emit(TSide::Device, Deadline, MessageCode::kReplyTimeout, ExchangeText::kReplyTimeout);
    if (FExchange->Attempt >= ExchangeLimit::kMaxReplyAttempts) {
      EndExchange(TCommandOutcome::NoReply);
      return;
    }
    ++FExchange->Attempt;
    FExchange->AttemptStart = Deadline;
  }
}

// Time is settled first, so an exchange already overdue ends with its own outcome and only one
// still open ends as Stopped. A half-gathered host frame cannot be completed any more and is shown
// as raw bytes.
void TProtocolMonitor::Finish(TMonitorTime At) {
  Advance(At);
  for (const uint8_t Byte : FHostFrame) Unframed(TSide::Host, Byte, At);
  FHostFrame.clear();
  FlushUnframed();
  if (FExchange) EndExchange(TCommandOutcome::Stopped);
}

void TProtocolMonitor::HostByte(uint8_t Byte, TMonitorTime At) {
  if (!FHostFrame.empty()) {
    const size_t Index = FHostFrame.size();
    if (Index < std::size(Wire::kCommandLead) && Byte != Wire::kCommandLead[Index]) {
      // Only the gathered bytes are given up. The byte that did not fit goes on below, where it
      // may be an ACK, a NAK or the start of a new frame.
      for (const uint8_t Lead : FHostFrame) Unframed(TSide::Host, Lead, At);
      FHostFrame.clear();
    } else {
      FHostFrame.push_back(Byte);
      // ETX comes after the command byte; the block check follows it.
      const size_t Size = FHostFrame.size();
      // The end is found by ETX, not by the length the command calls for, so that a frame of the
      // wrong length still reaches HostFrame and is flagged there.
      if (Size >= Wire::kFrameOverhead && FHostFrame[Size - 2] == Wire::kEtx)
        HostFrame(At);
      else if (Size >= kLongestFrame) {
        for (const uint8_t Part : FHostFrame) Unframed(TSide::Host, Part, At);
        FHostFrame.clear();
      }
      return;
    }
  }
  if (Byte == Wire::kAck || Byte == Wire::kNak)
    HostAnswer(Byte, At);
  else if (Byte == Wire::kCommandLead[0])
    FHostFrame.push_back(Byte);
  else
    Unframed(TSide::Host, Byte, At);
}

void TProtocolMonitor::HostFrame(TMonitorTime At) {
  std::vector<uint8_t> Frame = std::move(FHostFrame);
  // A moved-from vector has no promised contents, and HostByte takes a non-empty one for a frame
  // begun.
  FHostFrame.clear();
  const TCommandRow* Row = RowOfByte(Frame[3]);
  // An unknown command opens no exchange and leaves one under way as it was.
  if (!Row) {
    for (const uint8_t Byte : Frame) Unframed(TSide::Host, Byte, At);
    return;
  }
  // The same bytes after a NAK are a repeat; different bytes mean that the host gave the command
  // up, which is settled below.
  if (FExchange && FState == TState::NakReceived && Frame == FExchange->Frame) return SendAgain(At);
  // A host that goes on after the last send the protocol allows: one more
  // send of the command that failed, not a new one.
  const bool AtOnce = FNaked && At - FNaked->At <= ExchangeLimit::AnswerTimeout();
  if (!FExchange && AtOnce && Frame == FNaked->Frame) {
    // Opens the closed exchange again with its send count carried on: if the limit were 3,
    // SendAgain would make it 4 and flag it. The command gives a second record when this exchange
    // ends.
    FExchange.emplace();
    FExchange->Row = Row;
    FExchange->Frame = std::move(Frame);
    FExchange->Sends = FNaked->Sends;
    FExchange->Record.Command = Row->Id;
    FNaked.reset();
    return SendAgain(At);
  }
  if (FExchange) {
    if (FState == TState::NakReceived) {
      EndExchange(TCommandOutcome::NakToEverySend);
    } else {
      // Flagged before EndExchange, so that the rule goes into the record of the command that was
      // cut off, not the new one.
      Flag(TSide::Host, At, TRule::CommandOverlap,
           Tr("a new command while the exchange of {1} was not done", {FExchange->Row->Word}));
      EndExchange(TCommandOutcome::NoReply);
    }
  }
  // What the last command left behind must not make a later device byte look late or surplus.
  FRepliesExhausted = false;
  FAnswerMissed.reset();
  FNaked.reset();
  FExchange.emplace();
  FExchange->Row = Row;
  FExchange->Frame = Frame;
  FExchange->Sends = 1;
  FExchange->FrameEnd = At;
  FExchange->Record.Command = Row->Id;
  FState = TState::AwaitingAnswer;
  Emit(TSide::Host, At, Row->SentCode, Row->SentText);

  TBuffer Buffer = AsBuffer(Frame);
  const uint8_t Bcc = CalcBcc(Buffer, static_cast<uint8_t>(Frame.size() - 1));
  if (Frame.back() != Bcc)
    Flag(TSide::Host, At, TRule::BlockCheck,
         Tr("the frame's block check is {1}; its other bytes make {2}", {HexByte(Frame.back()), HexByte(Bcc)}));
  const size_t Expected = Wire::kFrameOverhead + CountBytes(Row->Counts);
  if (Frame.size() != Expected) {
    Flag(
        TSide::Host, At, TRule::FrameLength,
        Tr("a frame of {1} bytes; {2} takes {3}", {std::to_string(Frame.size()), Row->Word, std::to_string(Expected)}));
    // The counts are read at fixed places, which a short frame may not have. The exchange stays
    // open, as the device may still answer.
    return;
  }
  if (Row->Counts == TCountsTaken::None) return;
  const int32_t First = CountFromDigits(Frame[4], Frame[5]);
  int32_t Upper = First, Lower = First;
  if (Row->Counts == TCountsTaken::UpperAndLower) Lower = CountFromDigits(Frame[6], Frame[7]);
  if (CountsAccepted(Row->Counts, Upper, Lower)) return;
  if (Row->Counts == TCountsTaken::UpperAndLower)
    Flag(TSide::Host, At, TRule::CountRange,
         Tr("counts of {1} and {2} notes; the device takes 0 to 60 from each cassette, not both 0",
            {std::to_string(Upper), std::to_string(Lower)}));
  else
    Flag(TSide::Host, At, TRule::CountRange,
         Tr("a count of {1} notes; the device takes 1 to 60", {std::to_string(First)}));
}

// A send again after the device's NAK: the console shows no line for it.
void TProtocolMonitor::SendAgain(TMonitorTime At) {
  // No line is emitted here that would flush them, so waiting raw bytes are shown now to keep the
  // order of arrival.
  FlushUnframed();
  ++FExchange->Sends;
  // Restarts the answer timeout; the ACK latency is thus measured from the last send, not the
  // first.
  FExchange->FrameEnd = At;
  FState = TState::AwaitingAnswer;
  if (FExchange->Sends > ExchangeLimit::kMaxSends)
    Flag(TSide::Host, At, TRule::TooManySends,
         Tr("send {1} of the same frame; the host sends a frame at most {2} times",
            {std::to_string(FExchange->Sends), std::to_string(ExchangeLimit::kMaxSends)}));
}

void TProtocolMonitor::HostAnswer(uint8_t Byte, TMonitorTime At) {
  // The host may answer before the reply has its full length. Closing it first shows its bytes
  // ahead of the answer and moves the state to AwaitingHostAnswer.
  if (FState == TState::AwaitingReply && !FExchange->Reply.empty()) CloseAttempt(At);
  const bool Ack = Byte == Wire::kAck;
  Emit(TSide::Host, At, Ack ? MessageCode::kAckSent : MessageCode::kNakSent,
       Ack ? ExchangeText::kAckSent : ExchangeText::kNakSent);
  // With no reply to settle, the host's ACK or NAK has its log line and changes nothing else.
  if (FState != TState::AwaitingHostAnswer) return;
  const bool Good = CheckHolds(FExchange->Reply);
  if (Ack) {
    if (!Good) Flag(TSide::Host, At, TRule::BadReplyAcked, Tr("a reply whose block check fails was answered ACK"));
    // Runs from the device's ACK to the last byte of the accepted reply, refused attempts
    // included: ACK at 100 ms, a refused reply, then a good one ending at 900 ms give 800 ms.
    FExchange->Record.ReplyLatency = FExchange->ReplyLastByte - FExchange->AckAt;
    TakeReply(At);
    return;
  }
  if (Good) Flag(TSide::Host, At, TRule::GoodReplyNaked, Tr("a reply whose block check holds was answered NAK"));
  if (FExchange->Attempt >= ExchangeLimit::kMaxReplyAttempts) {
    // Outlives the exchange, so that DeviceByte can tell a further reply as one too many.
    FRepliesExhausted = true;
    EndExchange(TCommandOutcome::NoReply);
    return;
  }
  ++FExchange->Attempt;
  ExpectReply(At, ExchangeLimit::kReplyTimeoutAfterNak);
}

void TProtocolMonitor::DeviceByte(uint8_t Byte, TMonitorTime At) {
  if (FState == TState::AwaitingAnswer) return DeviceAnswer(Byte, At);
  if (FState == TState::AwaitingReply) return ReplyByte(Byte, At);
  // Both marks are cleared at the first byte, so that a late burst is flagged once; its bytes are
  // shown raw.
  if (FAnswerMissed) {
    Flag(TSide::Device, At, TRule::LateAnswer,
         Tr("the answer to the frame came after {1} ms; the host waits {2} ms",
            {Milliseconds(At - *FAnswerMissed), Milliseconds(ExchangeLimit::AnswerTimeout())}));
    FAnswerMissed.reset();
  } else if (FRepliesExhausted) {
    Flag(TSide::Device, At, TRule::TooManyReplyAttempts,
         Tr("a reply after the host's NAK of attempt {1}; a reply has at most {1} attempts",
            {std::to_string(ExchangeLimit::kMaxReplyAttempts)}));
    FRepliesExhausted = false;
  }
  Unframed(TSide::Device, Byte, At);
}

void TProtocolMonitor::DeviceAnswer(uint8_t Byte, TMonitorTime At) {
  if (Byte == Wire::kAck) {
    Emit(TSide::Device, At, MessageCode::kAckReceived, ExchangeText::kAckReceived);
    FExchange->Record.AckLatency = At - FExchange->FrameEnd;
    FExchange->AckAt = At;
    FExchange->Attempt = 1;
    ExpectReply(At, ExchangeLimit::kReplyTimeoutAfterAck);
  } else if (Byte == Wire::kNak) {
    Emit(TSide::Device, At, MessageCode::kNakReceived, ExchangeText::kNakReceived);
    if (FExchange->Sends >= ExchangeLimit::kMaxSends) {
      // Copied while the exchange still exists; HostFrame compares the next frame with it to know
      // one more send.
      FNaked = TNakedFrame{FExchange->Frame, FExchange->Sends, At};
      EndExchange(TCommandOutcome::NakToEverySend);
    } else {
      FState = TState::NakReceived;
    }
  } else {
    Emit(TSide::Device, At, MessageCode::kUnknownAnswer, FillIn(ExchangeText::kUnknownAnswer, {HexByte(Byte)}));
    EndExchange(TCommandOutcome::UnknownAnswer);
  }
}

// Starts a fresh wait after the device's ACK or the host's NAK. The old bytes must go, or the next
// attempt would be joined to the refused one and checked together with it.
void TProtocolMonitor::ExpectReply(TMonitorTime At, uint8_t TimeoutSeconds) {
  FExchange->CalledAt = At;
  FExchange->AttemptStart = At;
  FExchange->Allowed = ExchangeLimit::ReplyDeadline(TimeoutSeconds);
  FExchange->LateFlagged = false;
  FExchange->Reply.clear();
  FState = TState::AwaitingReply;
}

void TProtocolMonitor::ReplyByte(uint8_t Byte, TMonitorTime At) {
  TExchange& Exchange = *FExchange;
  // The first byte has no gap before it. A byte after too long a gap is flagged but still belongs
  // to the reply.
  if (!Exchange.Reply.empty() && At - Exchange.ReplyLastByte > ExchangeLimit::ByteGapLimit())
    Flag(TSide::Device, At, TRule::ReplyGap,
         Tr("{1} ms between two bytes of a reply; at most {2} ms",
            {Milliseconds(At - Exchange.ReplyLastByte), Milliseconds(ExchangeLimit::ByteGapLimit())}));
  Exchange.Reply.push_back(Byte);
  Exchange.ReplyLastByte = At;
  // The row's length alone completes a reply; further device bytes are shown raw.
  if (Exchange.Reply.size() >= Exchange.Row->ReplyLength) CloseAttempt(At);
}

// Needs at least one byte in the reply: with none, back() would be undefined and Last would wrap
// to 255. Both the deadline and the host's answer check this before they call, and ReplyByte has
// just added one.
void TProtocolMonitor::CloseAttempt(TMonitorTime At) {
  const TExchange& Exchange = *FExchange;
  Emit(TSide::Device, At, MessageCode::kReplyBytes, HexDump(Exchange.Reply.data(), Exchange.Reply.size()));
  FState = TState::AwaitingHostAnswer;
  if (Exchange.Reply.size() < Exchange.Row->ReplyLength)
    Flag(TSide::Device, At, TRule::FrameLength,
         Tr("a reply of {1} bytes; {2} takes {3}",
            {std::to_string(Exchange.Reply.size()), Exchange.Row->Word, std::to_string(Exchange.Row->ReplyLength)}));
  if (!CheckHolds(Exchange.Reply)) {
    const uint8_t Last = static_cast<uint8_t>(Exchange.Reply.size() - 1);
    Flag(TSide::Device, At, TRule::BlockCheck,
         Tr("the reply's block check is {1}; its other bytes make {2}",
            {HexByte(Exchange.Reply.back()), HexByte(CalcBcc(AsBuffer(Exchange.Reply), Last))}));
  }
}

// Reached on the host's ACK even when the block check failed, because the host then uses the
// reply.
void TProtocolMonitor::TakeReply(TMonitorTime At) {
  const TCommandRow& Row = *FExchange->Row;
  TBuffer Data{};
  const uint8_t Length = CopyPayload(AsBuffer(FExchange->Reply), static_cast<uint8_t>(FExchange->Reply.size()), Data);
  // A row of 20 bytes with an overhead of 5 would need 15 of payload; fewer end the exchange
  // before any field is decoded.
  const size_t Needed = Row.ReplyLength - Wire::kReplyOverhead;
  if (Length < Needed) {
    Emit(TSide::Device, At, MessageCode::kShortReply,
         FillIn(ExchangeText::kShortReply, {std::to_string(Length), std::to_string(Needed)}));
    EndExchange(TCommandOutcome::ShortReply);
    return;
  }
  Emit(TSide::Device, At, Row.ResultCode, ResultLine(Row, DecodeFields(Row, Data)));
  const uint8_t Character = Data[Row.CauseAt];
  const std::optional<TErrorCause> Cause = FindErrorCause(Character);
  if (Cause)
    Emit(TSide::Device, At, Cause->Code, Cause->Text);
  else
    Flag(TSide::Device, At, TRule::UnknownCause,
         Tr("error cause {1} (hexadecimal) has no row in the table of causes", {HexByte(Character)}));
  // A cause without a row is flagged but does not count as a device error, so that exchange ends
  // as Good.
  const bool Bad = Cause && Cause->Code != MessageCode::kGoodCause;
  EndExchange(Bad ? TCommandOutcome::DeviceError : TCommandOutcome::Good);
}

// Needs an open exchange, and callers must not use FExchange afterwards. The record is moved out
// and the state set to Idle before the callback, which thus finds the exchange closed.
void TProtocolMonitor::EndExchange(TCommandOutcome Outcome) {
  FExchange->Record.Outcome = Outcome;
  const TExchangeRecord Record = std::move(FExchange->Record);
  FExchange.reset();
  FState = TState::Idle;
  if (OnExchangeEnd) OnExchangeEnd(Record);
}

// One dump holds the bytes of one side and carries the time of its first byte; a change of side
// starts a new dump.
void TProtocolMonitor::Unframed(TSide From, uint8_t Byte, TMonitorTime At) {
  if (!FUnframed.empty() && FUnframedFrom != From) FlushUnframed();
  if (FUnframed.empty()) {
    FUnframedFrom = From;
    FUnframedAt = At;
  }
  FUnframed.push_back(Byte);
}

void TProtocolMonitor::FlushUnframed() {
  if (FUnframed.empty()) return;
  std::vector<uint8_t> Bytes = std::move(FUnframed);
  FUnframed.clear();
  if (OnLine) OnLine({FUnframedAt, FUnframedFrom, MessageCode::kRawRead, HexDump(Bytes.data(), Bytes.size()), false});
}

void TProtocolMonitor::Emit(TSide From, TMonitorTime At, int32_t Code, std::string Text) {
  // Raw bytes that came earlier must be shown before this line.
  FlushUnframed();
  if (OnLine) OnLine({At, From, Code, std::move(Text), true});
}

void TProtocolMonitor::Flag(TSide By, TMonitorTime At, TRule Rule, std::string Words) {
  FlushUnframed();
  // A deviation outside an exchange goes to the callback alone.
  if (FExchange) FExchange->Record.Deviations.push_back(Rule);
  if (OnDeviation) OnDeviation({At, By, Rule, std::move(Words)});
}
