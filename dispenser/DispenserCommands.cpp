// The seven dispenser commands: each checks its counts, builds its frame,
// runs one exchange and decodes the reply's payload in FData.
#include <array>
#include <stdexcept>

#include "Dispenser.h"
#include "MessageText.h"
#include "Protocol.h"

namespace {

using TCountDigits = std::array<uint8_t, 2>;

// A note count as it travels: two ASCII digits, tens first.
TCountDigits Digits(uint8_t Count) {
  return {static_cast<uint8_t>('0' + Count / 10), static_cast<uint8_t>('0' + Count % 10)};
}

// The two-digit count at Data[At], Data[At + 1]. Bytes that are not digits
// are not refused: they give values outside 0..99, as the device sent them.
std::string CountAt(const TBuffer& Data, size_t At) {
  return std::to_string(int32_t{Data[At]} * 10 + int32_t{Data[At + 1]} - 528);
}

bool CountAccepted(uint8_t Count) { return Count >= Wire::kMinCount && Count <= Wire::kMaxCount; }

void ReportOneBillTest(TDispenser& Dispenser, int32_t Code, const char* Pattern) {
  using namespace Wire::OneBillTestReply;
  Dispenser.Notify(Code, FillIn(Pattern, {CountAt(Dispenser.FData, Rejected)}));
  Dispenser.ReportError(Dispenser.FData[ErrorCause]);
}

void ReportDispense(TDispenser& Dispenser, int32_t Code, const char* Pattern) {
  using namespace Wire::DispenseReply;
  const TBuffer& data = Dispenser.FData;
  Dispenser.Notify(Code, FillIn(Pattern, {CountAt(data, Withdraw), CountAt(data, Dispensed), CountAt(data, Rejected)}));
  Dispenser.ReportError(data[ErrorCause]);
}

}  // namespace

bool TDispenser::RunCommand(uint8_t Cmd, std::span<const uint8_t> Payload, int32_t Code, const char* Text,
                            uint8_t ReplyLength, const std::function<void()>& Decode) {
  try {
    if (!FOpened) throw std::runtime_error("COM порт закрыт, выполнение команды невозможно");
    BuildCommand(Cmd, Payload);
    Notify(Code, Text);
    if (!Transact(ReplyLength)) return false;
    // A reply can pass its block check and still stop short of the fields
    // the command reads; the bytes past it would be an earlier reply's. It
    // stays accepted, but no figure and no error cause is read from it.
    const size_t Needed = ReplyLength - Wire::kReplyOverhead;
    if (FDataLength < Needed) {
      Notify(311, FillIn("Reply too short for its fields: %d of %d data bytes",
                         {std::to_string(FDataLength), std::to_string(Needed)}));
      return true;
    }
    Decode();
    return true;
  } catch (const std::exception& error) {
    Notify(102, error.what());
    return false;
  }
}

bool TDispenser::RejectCount() {
  Notify(106, "No correct required value of bills");
  return false;
}

bool TDispenser::GetStatus() {
  return RunCommand(Wire::Command::Status, {}, 209, "->STATUS", Wire::ReplyLength::Status, [this] {
    using namespace Wire::StatusReply;
    Notify(303, FillIn("SENSOR0: %0x SENSOR1: %0x", {HexByte(FData[Sensor0]), HexByte(FData[Sensor1])}));
    ReportError(FData[ErrorCause]);
  });
}

bool TDispenser::Purge() {
  return RunCommand(Wire::Command::Purge, {}, 218, "->PURGE", Wire::ReplyLength::Purge, [this] {
    Notify(310, "Purge");
    ReportError(FData[Wire::PurgeReply::ErrorCause]);
  });
}

bool TDispenser::TestLower() {
  return RunCommand(Wire::Command::TestLower, {}, 213, "->LOWER_ONE_BILL", Wire::ReplyLength::OneBillTest,
                    [this] { ReportOneBillTest(*this, 304, "Rejected lower bills: %d"); });
}

bool TDispenser::TestUpper() {
  return RunCommand(Wire::Command::TestUpper, {}, 214, "->UPPER_ONE_BILL", Wire::ReplyLength::OneBillTest,
                    [this] { ReportOneBillTest(*this, 305, "Rejected upper bills: %d"); });
}

bool TDispenser::DispenseUpper(uint8_t Count) {
  if (!CountAccepted(Count)) return RejectCount();
  return RunCommand(Wire::Command::DispenseUpper, Digits(Count), 215, "->UPPER_DISPENSE", Wire::ReplyLength::Dispense,
                    [this] { ReportDispense(*this, 306, "Upper bills. Withdraw:%d Dispensed:%d Rejected:%d"); });
}

bool TDispenser::DispenseLower(uint8_t Count) {
  if (!CountAccepted(Count)) return RejectCount();
  return RunCommand(Wire::Command::DispenseLower, Digits(Count), 216, "->LOWER_DISPENSE", Wire::ReplyLength::Dispense,
                    [this] { ReportDispense(*this, 307, "Lower bills. Withdraw:%d Dispensed:%d Rejected:%d"); });
}

bool TDispenser::DispenseUpperLower(uint8_t Upper, uint8_t Lower) {
  if (Upper > Wire::kMaxCount || Lower > Wire::kMaxCount || (Upper == 0 && Lower == 0)) return RejectCount();
  const TCountDigits upper = Digits(Upper);
  const TCountDigits lower = Digits(Lower);
  const std::array<uint8_t, 4> payload{upper[0], upper[1], lower[0], lower[1]};
  return RunCommand(Wire::Command::DispenseUpperLower, payload, 217, "->UPPER_LOWER_DISPENSE",
                    Wire::ReplyLength::DispenseUpperLower, [this] {
                      using namespace Wire::UpperLowerReply;
                      constexpr char kPattern[] =
                          "Upper/lower bills. Withdraw:%d Dispensed:%d Rejected:%d / Withdraw:%d Dispensed:%d Rejected:%d";
                      Notify(308, FillIn(kPattern, {CountAt(FData, UpperWithdraw), CountAt(FData, UpperDispensed),
                                                    CountAt(FData, UpperRejected), CountAt(FData, LowerWithdraw),
                                                    CountAt(FData, LowerDispensed), CountAt(FData, LowerRejected)}));
                      ReportError(FData[ErrorCause]);
                    });
}
