// One command to the dispenser and its reply: the frame goes out up to three
// times while the device answers NAK; after its ACK the reply is collected
// in up to three attempts, each answered with ACK (good) or NAK (bad).
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Dispenser.h"
#include "ExchangeLimits.h"
#include "ExchangeTexts.h"
#include "MessageText.h"
#include "Protocol.h"
#include "ReplyCheck.h"

namespace {

using ExchangeLimit::kMaxReplyAttempts;
using ExchangeLimit::kMaxSends;
using ExchangeLimit::kReplyTimeoutAfterAck;
using ExchangeLimit::kReplyTimeoutAfterNak;
// The longest reply a one-byte length can describe; FResponse has room for it.
constexpr uint32_t kReplyRoom = 255;
constexpr double kSecondsPerDay = 86400.0;

// Seconds between two local date-times, in either order: a wall clock set
// back counts as time gone by as much as one set forward.
double ElapsedSeconds(double From, double To) { return std::fabs(To - From) * kSecondsPerDay; }

}  // namespace

bool TDispenser::Transact(uint8_t ReplyLength) {
  for (int Send = 1; Send <= kMaxSends; ++Send) {
    if (StopRequested()) return Abandon();
    const uint8_t Answer = SendFrame(Send);
    if (Answer == Wire::kAck) {
      Notify(MessageCode::kAckReceived, ExchangeText::kAckReceived);
      return CollectReply(ReplyLength);
    }
    if (Answer != Wire::kNak) {
      FResult.Outcome = TCommandOutcome::UnknownAnswer;
      Notify(MessageCode::kUnknownAnswer, FillIn(ExchangeText::kUnknownAnswer, {HexByte(Answer)}));
      return false;
    }
    Notify(MessageCode::kNakReceived, ExchangeText::kNakReceived);
  }
  FResult.Outcome = TCommandOutcome::NakToEverySend;
  return false;
}

// Writes the frame and reads the device's one-byte answer; 0 when none came.
uint8_t TDispenser::SendFrame(int Send) {
  ReportStep(TDriverStep::SendingCommand, Send, kMaxSends);
  DiscardWaitingInput();
  WriteAll(FCommand.data(), FCommandLength);
  ClearPortErrors();
  ClearResponse();
  ReportStep(TDriverStep::AwaitingAnswer, Send, kMaxSends);
  ReadInto(FResponse.data(), 1);
  return FResponse[0];
}

bool TDispenser::CollectReply(uint8_t ReplyLength) {
  uint8_t Timeout = kReplyTimeoutAfterAck;
  for (int Attempt = 1; Attempt <= kMaxReplyAttempts; ++Attempt) {
    if (!ReadReplyAttempt(ReplyLength, Timeout, Attempt)) return Abandon();
    if (FResponseLength == 0) {
      Notify(MessageCode::kReplyTimeout, ExchangeText::kReplyTimeout);
      continue;
    }
    FHexDump = HexDump(FResponse.data(), FResponseLength);
    Notify(MessageCode::kReplyBytes, FHexDump);
    if (ReplyCheckHolds(FResponse, FResponseLength)) {
      SendAck();
      FDataLength = CopyPayload(FResponse, FResponseLength, FData);
      return true;
    }
    SendNak();
    // After a NAK the device repeats its reply at once or not at all.
    Timeout = kReplyTimeoutAfterNak;
  }
  FResult.Outcome = TCommandOutcome::NoReply;
  return false;
}

// Reads until ReplyLength bytes have come or the attempt is more than
// TimeoutSeconds whole seconds old. The time passes inside the reads alone,
// each of which ends by the port's time-outs. A port that has hung up ends
// the attempt at once: the bytes that came are shown, then the read's
// failure text.
bool TDispenser::ReadReplyAttempt(uint8_t ReplyLength, uint8_t TimeoutSeconds, int Attempt) {
  const double Start = FClock.Now();
  const double Deadline = std::chrono::duration<double>(ExchangeLimit::ReplyDeadline(TimeoutSeconds)).count();
  ReportStep(TDriverStep::AwaitingReply, Attempt, kMaxReplyAttempts, Deadline);
  ClearResponse();
  uint32_t Total = 0;
  for (;;) {
    // Each read may bring up to ReplyLength bytes; never more than FResponse holds.
    const uint32_t Wanted = std::min<uint32_t>(ReplyLength, kReplyRoom - Total);
    Total += ReadReplyBytes(Total, Wanted);
    if (Total >= ReplyLength || Total == kReplyRoom) break;
    if (StopRequested()) return false;
    const double Elapsed = ElapsedSeconds(Start, FClock.Now());
    // Truncated toward zero: 60.9 seconds count as 60.
    if (std::trunc(Elapsed) > TimeoutSeconds) break;
    ReportStep(TDriverStep::AwaitingReply, Attempt, kMaxReplyAttempts, Deadline - Elapsed);
  }
  FResponseLength = static_cast<uint8_t>(Total);
  return true;
}

bool TDispenser::Abandon() {
  FResult.Outcome = TCommandOutcome::Stopped;
  Notify(MessageCode::kAbandoned, "Command abandoned: stopped before its reply came");
  return false;
}

bool TDispenser::SendAck() {
  ReportStep(TDriverStep::SendingAck);
  return SendHandshake(Wire::kAck, MessageCode::kAckSent, ExchangeText::kAckSent, MessageCode::kAckOnClosedPort);
}

bool TDispenser::SendNak() {
  ReportStep(TDriverStep::SendingNak);
  return SendHandshake(Wire::kNak, MessageCode::kNakSent, ExchangeText::kNakSent, MessageCode::kCaughtFailure);
}

bool TDispenser::SendHandshake(uint8_t Value, int32_t Code, const char* Text, int32_t FailureCode) {
  try {
    if (!FOpened) throw std::runtime_error("COM порт закрыт, выполнение команды RESET не возможно");
    Notify(Code, Text);
  } catch (const std::exception& Error) {
    Notify(FailureCode, Error.what());
    return false;
  }
  try {
    SendControl(Value);
  } catch (const std::exception&) {
    // A lost answer byte is not reported: the device then repeats its reply
    // or stays silent, and the attempts go on by their deadlines either way.
  }
  return true;
}
