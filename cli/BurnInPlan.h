#pragma once
// kesmar-cli burn-in: which ports, which sequence, for how long.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommandWords.h"

struct TBurnInPlan {
  std::vector<unsigned> Ports;
  std::vector<TCommandWord> Sequence;
  std::optional<uint64_t> Cycles;                // the sequence this many times on each port
  std::optional<std::chrono::seconds> Duration;  // or for this long; with neither, until Ctrl+C
  std::chrono::milliseconds Pause{0};            // between two commands on a port
  std::chrono::seconds ProgressEvery{10};        // plain progress lines, when not on a terminal
  bool Json = false;
};

// "2,3,5-8": port numbers from 1 to 255 in decimal, each once, in the order
// given; blanks around a number are taken ("2, 3").
std::vector<unsigned> ParsePortList(const std::string& Text);
// "90", "90s", "45m", "2h", "1h30m": a positive time in whole seconds, up to
// a year; blanks around it are taken.
std::chrono::seconds ParseDuration(const std::string& Text);
// "1:02:03" or "2:03": hours only when there are any.
std::string ClockText(std::chrono::seconds Time);
