#pragma once
// The command line of kesmar-sim.
#include <optional>
#include <string>
#include <vector>

#include "Faults.h"
#include "VirtualDispenser.h"

struct TSimOptions {
  unsigned Com = 2;
  TVirtualDispenserConfig Device;
  std::vector<TFault> Faults;
  bool Trace = false;
  bool Stats = false;  // print what the device did when it stops
  bool Help = false;
  bool Version = false;
};

// Parses the arguments after the program name; on a mistake, Error says
// which argument and why.
std::optional<TSimOptions> ParseSimOptions(const std::vector<std::string>& Arguments, std::string& Error);

// The --help text, in the language in use.
std::string SimUsage();
