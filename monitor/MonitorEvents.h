#pragma once
// What the protocol monitor makes of a line: decoded lines, each the log line
// the console writes for that frame or byte, and deviations, each a rule of
// the protocol that one side broke, in words and by a stable name.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// The microseconds since the epoch of whoever feeds the monitor (the Unix
// epoch on a live line, the start of a virtual one in tests).
using TMonitorTime = std::chrono::microseconds;

enum class TSide { Host, Device };

// "host" or "device".
const char* SideName(TSide Side);

struct TDecodedLine {
  TMonitorTime Time{0};
  TSide From = TSide::Host;
  int32_t Code = 0;
  std::string Text;
  // False for bytes that make no frame (shown as their hex dump, as the
  // driver shows whatever waited on the line).
  bool Framed = true;
  bool operator==(const TDecodedLine&) const = default;
};

enum class TRule {
  BlockCheck,
  FrameLength,
  CountRange,
  CommandOverlap,
  TooManySends,
  TooManyReplyAttempts,
  GoodReplyNaked,
  BadReplyAcked,
  LateAnswer,
  ReplyGap,
  LateReply,
  UnknownCause,
};
constexpr size_t kRuleCount = static_cast<size_t>(TRule::UnknownCause) + 1;

// The rule's stable name, as the JSON lines and the summary give it.
const char* RuleName(TRule Rule);

struct TDeviation {
  TMonitorTime Time{0};
  TSide By = TSide::Host;  // the side that broke the rule
  TRule Rule = TRule::BlockCheck;
  std::string Words;  // the rule in words, with the figures
};
