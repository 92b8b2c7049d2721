#pragma once
// A scenario: what the virtual dispenser holds and what it does when, written
// for people in TOML (docs/virtual-dispenser.md): the cassettes' contents in
// [cassettes], and each fault as an [[event]] that becomes a TFaultRule.
#include <stdexcept>
#include <string>
#include <string_view>

#include "VirtualDispenser.h"

// A mistake in a scenario, told as "FILE:LINE: what is wrong".
struct TScenarioError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the scenario Text, from the file Path as its messages name it, into
// Device: the cassettes as it describes them, and its events as rules after
// those Device has. Throws TScenarioError.
void ReadScenario(std::string_view Text, const std::string& Path, TVirtualDispenserConfig& Device);
// The same from the file at Path.
void ReadScenarioFile(const std::string& Path, TVirtualDispenserConfig& Device);
