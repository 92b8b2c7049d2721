#pragma once
// The seven commands as the soaks pick and check them: the frame each must
// send, its reply length, and the codes of its outgoing and result lines.
#include <cstdint>
#include <random>
#include <vector>

#include "Dispenser.h"

struct TSoakCommand {
  const char* Name;
  uint8_t Byte;
  int Counts;  // 0, 1 or 2 count arguments
  uint8_t ReplyLength;
  int32_t Outgoing;
  int32_t Result;
};

inline constexpr TSoakCommand kSoakCommands[] = {
    {"status", 'F', 0, 10, 209, 303},         {"purge", 'D', 0, 7, 218, 310},
    {"lower-test", 'w', 0, 14, 213, 304},     {"upper-test", 'v', 0, 14, 214, 305},
    {"upper-dispense", 'E', 1, 14, 215, 306}, {"lower-dispense", 'U', 1, 14, 216, 307},
    {"both-dispense", 'V', 2, 21, 217, 308},
};

// One command with its counts (valid ones: the driver rejects the others
// before anything reaches the line).
struct TSoakCall {
  const TSoakCommand* Command;
  uint8_t First = 0;   // the count of a single-cassette dispense, or the upper count
  uint8_t Second = 0;  // the lower count of a dispense from both

  static TSoakCall Random(std::mt19937& Random);
  // The command frame: 04 50 02, the command byte, the count digits, 03, the
  // block check.
  std::vector<uint8_t> Frame() const;
  bool Run(TDispenser& Driver) const;
};
