/*
 * Gives sides and rules their fixed names.
 */
#include "MonitorEvents.h"

#include <array>

namespace {

// Indexed by TRule's value, so the order must follow the enum; a name too few would leave a null
// at the end.
constexpr std::array<const char*, kRuleCount> kRuleNames = {
    "block-check",      "frame-length",    "count-range",
    "command-overlap",  "too-many-sends",  "too-many-reply-attempts",
    "good-reply-naked", "bad-reply-acked", "late-answer",
    "reply-gap",        "late-reply",      "unknown-cause",
};

}  // namespace

const char* SideName(TSide Side) { return Side == TSide::Host ? "host" : "device"; }

const char* RuleName(TRule Rule) { return kRuleNames[static_cast<size_t>(Rule)]; }
