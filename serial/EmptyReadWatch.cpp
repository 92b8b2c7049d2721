#include "EmptyReadWatch.h"

bool TEmptyReadWatch::LineGone(TSteadyTime Start, TSteadyTime End, std::optional<TSteadyTime> Deadline,
                               uint32_t Count) {
  // Far quicker: within a quarter of its time-out, which no loaded machine
  // mistakes for a read that waited.
  const bool QuickAndEmpty = Count == 0 && Deadline && End - Start < (*Deadline - Start) / 4;
  FQuickEmpty = QuickAndEmpty ? FQuickEmpty + 1 : 0;
  return FQuickEmpty >= kQuickEmptyReads;
}
