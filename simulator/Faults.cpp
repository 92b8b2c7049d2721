/*
 * Hands out a kind's fault, its Times already lowered by one.
 */
#include "Faults.h"

std::optional<TFault> TFaultPlan::Take(TFaultKind Kind) {
  std::optional<TFault>& Slot = FFaults[Index(Kind)];
  if (!Slot || Slot->Times <= 0) return std::nullopt;
  --Slot->Times;
  return Slot;
}
