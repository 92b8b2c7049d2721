#include "Faults.h"

const char* FaultName(TFaultKind Kind) {
  switch (Kind) {
    case TFaultKind::NakFrame: return "nak";
    case TFaultKind::OddAnswer: return "odd-answer";
    case TFaultKind::SilentAfterAck: return "silent";
    case TFaultKind::BadBlockCheck: return "bad-bcc";
    case TFaultKind::SplitReply: return "split";
    case TFaultKind::TrailingBytes: return "trailing";
    case TFaultKind::GarbageAfterExchange: return "garbage";
  }
  return "?";
}

std::optional<TFault> TFaultPlan::Take(TFaultKind Kind) {
  std::optional<TFault>& Slot = FFaults[Index(Kind)];
  if (!Slot || Slot->Times <= 0) return std::nullopt;
  --Slot->Times;
  return Slot;
}

int TFaultPlan::Remaining(TFaultKind Kind) const {
  const std::optional<TFault>& Slot = FFaults[Index(Kind)];
  return Slot ? Slot->Times : 0;
}
