#pragma once
// Deadline arithmetic of the serial time-outs, kept free of any I/O so that
// it can be checked case by case without waiting.
#include <chrono>
#include <cstdint>
#include <optional>

#include "SerialService.h"

using TSteadyTime = std::chrono::steady_clock::time_point;

// The moment a read of Count bytes that began at Start must end: the total
// limit counts from Start, the interval limit from the last byte that came
// (only once one has). The earlier of the two wins; nullopt when neither
// applies and the read waits for its bytes however long they take. A total
// limit is held to 2^32 - 1 ms, the range of one time-out value.
std::optional<TSteadyTime> ReadDeadline(const TTimeouts& Timeouts, uint32_t Count, TSteadyTime Start,
                                        std::optional<TSteadyTime> LastByte);

// The moment a write of Count bytes that began at Start must end; nullopt
// when the write time-out is disabled.
std::optional<TSteadyTime> WriteDeadline(const TTimeouts& Timeouts, uint32_t Count, TSteadyTime Start);

// The poll time-out in milliseconds that waits from Now until Deadline:
// rounded up, so poll never wakes before the deadline; 0 once it has
// passed; -1 (wait without limit) for no deadline.
int PollTimeoutMs(std::optional<TSteadyTime> Deadline, TSteadyTime Now);
