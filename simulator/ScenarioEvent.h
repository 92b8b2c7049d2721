#pragma once
// One [[event]] of a scenario: what the device does (do = "nak", "split",
// ...: the names of kesmar-sim's flags, and "cause") with its settings, and
// on which occasions (when = { command = "purge", nth = 3 }, or from, every
// and times).
#include <toml++/toml.h>
#include <string>
#include <string_view>
#include <vector>

#include "FaultPlan.h"

TFaultRule ReadEvent(const toml::table& Event);
// What do = may say, in order.
std::vector<std::string_view> ActionNames();
