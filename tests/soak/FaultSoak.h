#pragma once
// The fault soak: a seeded random run of the seven commands against the
// virtual dispenser on the virtual line, in virtual time, with every fault
// the device can make mixed in and unprompted noise between commands. After
// every command the host model (the oracle) says what the driver must have
// done with what the device sent; every difference is a violation.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Faults.h"
#include "HostModel.h"

struct TSoakOptions {
  uint32_t Seed = 1;
  size_t Commands = 10'000;
  // A fresh line, device and driver after this many commands, so that the
  // line's records and the cassettes stay small.
  size_t CommandsPerLine = 200;
};

struct TSoakReport {
  uint32_t Seed = 0;
  size_t Commands = 0;
  // Commands run with each fault armed for the next one to three occasions
  // (whether the exchange reached that occasion is the device's affair).
  std::array<size_t, kFaultKinds> FaultsArmed{};
  size_t UnpromptedNoise = 0;    // noise bursts sent between commands
  std::array<size_t, 5> Ends{};  // by TExchangeEnd
  size_t ForeignReplies = 0;     // replies accepted by the rules that the device did not mean as one
  TLineTime Longest{0};          // the longest command
  TLineTime VirtualTime{0};      // the whole run
  size_t ViolationCount = 0;
  std::vector<std::string> Violations;  // the first few, in full
};

const char* SoakFaultName(TFaultKind Kind);

TSoakReport RunFaultSoak(const TSoakOptions& Options);

void PrintSoakReport(const TSoakReport& Report, std::ostream& Out);

// The longest a command may take: two sends answered NAK and one answered
// ACK (a first-byte read of at most 400 ms each), then three reply attempts
// that each end at the first look 61 s or more after they began, that look
// coming at most one 400 ms read (and the clock's millisecond) later.
constexpr TLineTime kLongestCommand = std::chrono::milliseconds(3 * 400 + 3 * 61'401);
