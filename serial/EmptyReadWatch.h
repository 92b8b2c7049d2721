#pragma once
// Tells a line whose far side has gone from one that is merely silent, by
// its reads alone, where the system reports no hang-up: a terminal that has
// hung up reads as 0 bytes at once under Wine. A read with a total time-out
// that brings nothing ends at that time-out; one that comes back empty far
// sooner, read after read, meets a line on which nothing will ever come.
#include <cstdint>
#include <optional>

#include "ReadDeadline.h"

class TEmptyReadWatch {
 public:
  // Empty reads in a row, each far quicker than its time-out, that make a
  // line gone; one alone may be a read the system cut short.
  static constexpr int kQuickEmptyReads = 3;

  // Notes a read that began at Start, ended at End with Count bytes and
  // would have ended by Deadline (ReadDeadline's with no byte come) at the
  // latest; true once the line is gone. A read without a total time-out is
  // not judged: it may legitimately return at once with nothing.
  bool LineGone(TSteadyTime Start, TSteadyTime End, std::optional<TSteadyTime> Deadline, uint32_t Count);

 private:
  int FQuickEmpty = 0;
};
