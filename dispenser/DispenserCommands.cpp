// The seven dispenser commands: each checks its counts, builds its frame,
// runs one exchange and decodes the reply's payload in FData, all as the
// command table says.
#include <array>
#include <stdexcept>

#include "Dispenser.h"
#include "ExchangeTexts.h"
#include "MessageText.h"
#include "NoteCounts.h"
#include "Protocol.h"

namespace {

using TCountDigits = std::array<uint8_t, Wire::kCountDigits>;

// A note count as it travels: two ASCII digits, tens first.
TCountDigits Digits(uint8_t Count) {
  return {static_cast<uint8_t>('0' + Count / 10), static_cast<uint8_t>('0' + Count % 10)};
}

}  // namespace

bool TDispenser::RunCommand(const TCommandRow& Row, bool CountsAccepted, std::span<const uint8_t> Payload) {
  FResult = TCommandResult();
  FResult.Command = Row.Id;
  const bool Done = CountsAccepted ? Exchange(Row, Payload) : RejectCount();
  if (OnResult) OnResult(FResult);
  return Done;
}

bool TDispenser::Exchange(const TCommandRow& Row, std::span<const uint8_t> Payload) {
  try {
    if (!FOpened) throw std::runtime_error("COM порт закрыт, выполнение команды невозможно");
    BuildCommand(Row.Byte, Payload);
    Notify(Row.SentCode, Row.SentText);
    if (!Transact(Row.ReplyLength)) return false;
    // A reply can pass its block check and still stop short of the fields
    // the command reads; the bytes past it would be an earlier reply's. It
    // stays accepted, but no figure and no error cause is read from it.
    const size_t Needed = Row.ReplyLength - Wire::kReplyOverhead;
    if (FDataLength < Needed) {
      FResult.Outcome = TCommandOutcome::ShortReply;
      Notify(MessageCode::kShortReply,
             FillIn(ExchangeText::kShortReply, {std::to_string(FDataLength), std::to_string(Needed)}));
      return true;
    }
    ReportDecoded(Row);
    return true;
  } catch (const std::exception& Error) {
    FResult.Outcome = DeviceGone() ? TCommandOutcome::DeviceGone : TCommandOutcome::Failed;
    FResult.Failure = Error.what();
    Notify(MessageCode::kCaughtFailure, Error.what());
    return false;
  }
}

// The figures and the error cause are in the result before their lines go out.
void TDispenser::ReportDecoded(const TCommandRow& Row) {
  FResult.Decoded = true;
  FResult.Fields = DecodeFields(Row, FData);
  FResult.CauseCharacter = FData[Row.CauseAt];
  FResult.Cause = FindErrorCause(FResult.CauseCharacter);
  const bool Bad = FResult.Cause && FResult.Cause->Code != MessageCode::kGoodCause;
  FResult.Outcome = Bad ? TCommandOutcome::DeviceError : TCommandOutcome::Good;
  if (OnDecoded) OnDecoded(FResult);
  Notify(Row.ResultCode, ResultLine(Row, FResult.Fields));
  ReportError(FResult.CauseCharacter);
}

void TDispenser::ReportError(uint8_t Cause) {
  // A character without a row is no error: it is simply not reported.
  if (const std::optional<TErrorCause> Row = FindErrorCause(Cause)) Notify(Row->Code, Row->Text);
}

bool TDispenser::RejectCount() {
  FResult.Outcome = TCommandOutcome::CountRejected;
  Notify(MessageCode::kCountRejected, "No correct required value of bills");
  return false;
}

bool TDispenser::GetStatus() { return RunCommand(CommandRow(TCommandId::Status), true, {}); }

bool TDispenser::Purge() { return RunCommand(CommandRow(TCommandId::Purge), true, {}); }

bool TDispenser::TestLower() { return RunCommand(CommandRow(TCommandId::TestLower), true, {}); }

bool TDispenser::TestUpper() { return RunCommand(CommandRow(TCommandId::TestUpper), true, {}); }

bool TDispenser::DispenseUpper(uint8_t Count) {
  const TCommandRow& Row = CommandRow(TCommandId::DispenseUpper);
  return RunCommand(Row, CountsAccepted(Row.Counts, Count, 0), Digits(Count));
}

bool TDispenser::DispenseLower(uint8_t Count) {
  const TCommandRow& Row = CommandRow(TCommandId::DispenseLower);
  return RunCommand(Row, CountsAccepted(Row.Counts, 0, Count), Digits(Count));
}

bool TDispenser::DispenseUpperLower(uint8_t Upper, uint8_t Lower) {
  const TCommandRow& Row = CommandRow(TCommandId::DispenseUpperLower);
  const TCountDigits UpperDigits = Digits(Upper);
  const TCountDigits LowerDigits = Digits(Lower);
  const std::array<uint8_t, 4> Payload{UpperDigits[0], UpperDigits[1], LowerDigits[0], LowerDigits[1]};
  return RunCommand(Row, CountsAccepted(Row.Counts, Upper, Lower), Payload);
}

bool TDispenser::Run(TCommandId Id, uint8_t Upper, uint8_t Lower) {
  switch (Id) {
    case TCommandId::Status: return GetStatus();
    case TCommandId::Purge: return Purge();
    case TCommandId::TestUpper: return TestUpper();
    case TCommandId::TestLower: return TestLower();
    case TCommandId::DispenseUpper: return DispenseUpper(Upper);
    case TCommandId::DispenseLower: return DispenseLower(Lower);
    case TCommandId::DispenseUpperLower: return DispenseUpperLower(Upper, Lower);
  }
  return false;
}
