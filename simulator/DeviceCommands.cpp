/*
 * Turns a command byte and its request digits into a reply payload, moving notes on the note path
 * passed in. ExecuteCommand picks one builder per reply layout; the dispense builders check the
 * requested counts before a note moves, then write the pick's outcome into the payload.
 * RefuseCommand uses the same layouts without picking, so a refusal is as long as the reply it
 * replaces. The request's length has to match CommandPayloadLength beforehand, because the
 * builders index the digits without checking it.
 */
#include "DeviceCommands.h"

#include "Protocol.h"

namespace {

// Fill for payload bytes that no field of the driver reads.
constexpr uint8_t kUnused = '0';

// Two ASCII digits, tens first; the device's counts stay below 100.
void PutCount(std::vector<uint8_t>& Payload, size_t At, int Count) {
  // The outer % 10 keeps the tens byte a digit: 47 gives '4', then '7'.
  Payload[At] = static_cast<uint8_t>('0' + Count / 10 % 10);
  Payload[At + 1] = static_cast<uint8_t>('0' + Count % 10);
}

// A requested count as two ASCII digits; nullopt when they are not digits.
std::optional<int> TakeCount(std::span<const uint8_t> Digits) {
  for (uint8_t Digit : Digits)
    if (Digit < '0' || Digit > '9') return std::nullopt;
  // Reads two bytes whatever the span's size, so callers pass at least two: '2', '5' gives 25.
  return (Digits[0] - '0') * 10 + (Digits[1] - '0');
}

// A missing count is out of range too, so a caller may dereference it once this has returned true.
bool InRange(std::optional<int> Count, int Low) { return Count && *Count >= Low && *Count <= Wire::kMaxCount; }

std::vector<uint8_t> NewPayload(uint8_t Command, uint8_t ReplyLength) {
  // ReplyLength is that of the whole frame; the overhead taken off here is what BuildReplyFrame
  // puts around the payload.
  std::vector<uint8_t> Payload(ReplyLength - Wire::kReplyOverhead, kUnused);
  Payload[0] = Command;
  return Payload;
}

// Also answers refusals and unknown commands, so the caller supplies the cause while the sensor
// bytes still show the cassettes as they are.
std::vector<uint8_t> Status(uint8_t Command, uint8_t CauseByte, const TNotePath& Notes) {
  std::vector<uint8_t> Payload = NewPayload(Command, Wire::ReplyLength::Status);
  Payload[Wire::StatusReply::ErrorCause] = CauseByte;
  Payload[Wire::StatusReply::Sensor0] = Notes.SensorByte0();
  Payload[Wire::StatusReply::Sensor1] = Notes.SensorByte1();
  return Payload;
}

std::vector<uint8_t> Purge(uint8_t Command, uint8_t CauseByte = Cause::Good) {
  std::vector<uint8_t> Payload = NewPayload(Command, Wire::ReplyLength::Purge);
  Payload[Wire::PurgeReply::ErrorCause] = CauseByte;
  return Payload;
}

// The single-cassette dispenses and the one-bill tests share one layout.
std::vector<uint8_t> SingleCassette(uint8_t Command, const TPickOutcome& Outcome) {
  using namespace Wire::DispenseReply;
  // The test replies are written at the dispense positions; if the two layouts drift apart in
  // these fields, the build stops.
  static_assert(ErrorCause == Wire::OneBillTestReply::ErrorCause && Rejected == Wire::OneBillTestReply::Rejected);
  std::vector<uint8_t> Payload = NewPayload(Command, Wire::ReplyLength::Dispense);
  PutCount(Payload, Withdraw, Outcome.Withdraw);
  PutCount(Payload, Dispensed, Outcome.Dispensed);
  Payload[ErrorCause] = Outcome.Cause;
  PutCount(Payload, Rejected, Outcome.Rejected);
  return Payload;
}

std::vector<uint8_t> Dispense(uint8_t Command, TCassetteId Id, std::span<const uint8_t> Request, TNotePath& Notes) {
  const std::optional<int> Count = TakeCount(Request);
  // The outcome built here has zero counts, and the cassette is not touched.
  if (!InRange(Count, Wire::kMinCount)) return SingleCassette(Command, {.Cause = Cause::NoteRequestError});
  return SingleCassette(Command, Notes.Dispense(Id, *Count));
}

std::vector<uint8_t> BothRefused(uint8_t Command, uint8_t CauseByte) {
  using namespace Wire::UpperLowerReply;
  std::vector<uint8_t> Payload = NewPayload(Command, Wire::ReplyLength::DispenseUpperLower);
  Payload[ErrorCause] = CauseByte;
  // Written out although the fill is '0' as well, so these counts do not depend on kUnused.
  for (size_t Field : {UpperWithdraw, UpperDispensed, LowerWithdraw, LowerDispensed, UpperRejected, LowerRejected})
    PutCount(Payload, Field, 0);
  return Payload;
}

std::vector<uint8_t> DispenseBoth(uint8_t Command, std::span<const uint8_t> Request, TNotePath& Notes) {
  using namespace Wire::UpperLowerReply;
  // Upper digits come first: "0305" asks for 3 upper notes and 5 lower ones.
  const std::optional<int> UpperCount = TakeCount(Request.first(2));
  const std::optional<int> LowerCount = TakeCount(Request.subspan(2, 2));
  // Both range checks come before the sum, which dereferences the counts. One side may be 0: 0 and
  // 5 pass, 0 and 0 are refused.
  if (!InRange(UpperCount, 0) || !InRange(LowerCount, 0) || *UpperCount + *LowerCount == 0)
    return BothRefused(Command, Cause::NoteRequestError);
  std::vector<uint8_t> Payload = NewPayload(Command, Wire::ReplyLength::DispenseUpperLower);
  // The upper cassette goes first; a fault there stops the command.
  const TPickOutcome Upper = Notes.Dispense(TCassetteId::Upper, *UpperCount);
  // After an upper fault the lower outcome stays at its defaults, zero counts, while notes the
  // upper cassette already gave are still reported.
  const TPickOutcome Lower =
      Upper.Cause == Cause::Good ? Notes.Dispense(TCassetteId::Lower, *LowerCount) : TPickOutcome{};
  PutCount(Payload, UpperWithdraw, Upper.Withdraw);
  PutCount(Payload, UpperDispensed, Upper.Dispensed);
  PutCount(Payload, UpperRejected, Upper.Rejected);
  PutCount(Payload, LowerWithdraw, Lower.Withdraw);
  PutCount(Payload, LowerDispensed, Lower.Dispensed);
  PutCount(Payload, LowerRejected, Lower.Rejected);
  // No lower cause is lost here: the lower cassette was only tried if the upper one ended good.
  Payload[ErrorCause] = Upper.Cause != Cause::Good ? Upper.Cause : Lower.Cause;
  return Payload;
}

}  // namespace

std::optional<size_t> CommandPayloadLength(uint8_t Command) {
  switch (Command) {
    case Wire::Command::Status:
    case Wire::Command::Purge:
    case Wire::Command::TestLower:
    case Wire::Command::TestUpper: return 0;
    case Wire::Command::DispenseUpper:
    case Wire::Command::DispenseLower: return 2;
    case Wire::Command::DispenseUpperLower: return 4;
    default: return std::nullopt;
  }
}

std::vector<uint8_t> ExecuteCommand(uint8_t Command, std::span<const uint8_t> Payload, TNotePath& Notes) {
  switch (Command) {
    case Wire::Command::Status: return Status(Command, Notes.StatusCause(), Notes);
    case Wire::Command::Purge: return Purge(Command);
    case Wire::Command::TestLower: return SingleCassette(Command, Notes.TestOneBill(TCassetteId::Lower));
    case Wire::Command::TestUpper: return SingleCassette(Command, Notes.TestOneBill(TCassetteId::Upper));
    case Wire::Command::DispenseUpper: return Dispense(Command, TCassetteId::Upper, Payload, Notes);
    case Wire::Command::DispenseLower: return Dispense(Command, TCassetteId::Lower, Payload, Notes);
    case Wire::Command::DispenseUpperLower: return DispenseBoth(Command, Payload, Notes);
    default: return Status(Command, Cause::UndefinedCommand, Notes);
  }
}

std::vector<uint8_t> RefuseCommand(uint8_t Command, uint8_t CauseByte, const TNotePath& Notes) {
  switch (Command) {
    case Wire::Command::Purge: return Purge(Command, CauseByte);
    case Wire::Command::TestLower:
    case Wire::Command::TestUpper:
    case Wire::Command::DispenseUpper:
    case Wire::Command::DispenseLower: return SingleCassette(Command, {.Cause = CauseByte});
    case Wire::Command::DispenseUpperLower: return BothRefused(Command, CauseByte);
    // Covers the status command and unknown bytes alike.
    default: return Status(Command, CauseByte, Notes);
  }
}
