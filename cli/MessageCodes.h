#pragma once
// The driver's report codes that decide a command's outcome.
#include <cstdint>

namespace MessageCode {
constexpr int32_t kCaughtFailure = 102;  // a failure a command caught (the port, most often)
constexpr int32_t kGoodCause = 110;      // "Error couse: Good"
constexpr int32_t kFirstCause = 110;
constexpr int32_t kLastCause = 136;
constexpr int32_t kShortReply = 311;     // an accepted reply too short for the command's figures
constexpr int32_t kAbandoned = 312;      // the command was told to stop before its reply came
}  // namespace MessageCode
