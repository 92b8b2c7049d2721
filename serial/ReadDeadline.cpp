#include "ReadDeadline.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

using std::chrono::milliseconds;

// Constant + Count * Multiplier, or nothing when both are zero (disabled).
std::optional<milliseconds> TotalLimit(uint32_t ConstantMs, uint32_t MultiplierMs, uint32_t Count) {
  if (ConstantMs == 0 && MultiplierMs == 0) return std::nullopt;
  // Computed in 64 bits and held to the 32-bit range of a single time-out,
  // so that no product of large values can overflow the clock's arithmetic.
  const uint64_t Limit = uint64_t{ConstantMs} + uint64_t{MultiplierMs} * uint64_t{Count};
  return milliseconds(std::min<uint64_t>(Limit, UINT32_MAX));
}

}  // namespace

std::optional<TSteadyTime> ReadDeadline(const TTimeouts& Timeouts, uint32_t Count, TSteadyTime Start,
                                        std::optional<TSteadyTime> LastByte) {
  std::optional<TSteadyTime> Deadline;
  if (auto Total = TotalLimit(Timeouts.ReadTotalConstantMs, Timeouts.ReadTotalMultiplierMs, Count))
    Deadline = Start + *Total;
  if (LastByte && Timeouts.ReadIntervalMs != 0) {
    const TSteadyTime Interval = *LastByte + milliseconds(Timeouts.ReadIntervalMs);
    Deadline = Deadline ? std::min(*Deadline, Interval) : Interval;
  }
  return Deadline;
}

std::optional<TSteadyTime> WriteDeadline(const TTimeouts& Timeouts, uint32_t Count, TSteadyTime Start) {
  if (auto Total = TotalLimit(Timeouts.WriteTotalConstantMs, Timeouts.WriteTotalMultiplierMs, Count))
    return Start + *Total;
  return std::nullopt;
}

int PollTimeoutMs(std::optional<TSteadyTime> Deadline, TSteadyTime Now) {
  if (!Deadline) return -1;
  if (*Deadline <= Now) return 0;
  const auto Left = std::chrono::ceil<milliseconds>(*Deadline - Now).count();
  return static_cast<int>(std::min<int64_t>(Left, INT_MAX));
}
