#pragma once
// The command line of kesmar-sim, read by CLI11 as kesmar-cli's is: each
// option with its help text, taken into the options the simulator runs
// with as it is read.
#include <CLI/CLI.hpp>

#include "ReplayConfig.h"
#include "ValueOptions.h"
#include "VirtualDispenser.h"

struct TSimOptions {
  unsigned Com = 2;
  TVirtualDispenserConfig Device;  // its faults too, the flags' and the scenario's in the order given
  bool Trace = false;
  bool Stats = false;  // print what the device did when it stops
  TReplayOptions Replay;
};

class TSimCommandLine {
 public:
  // Every option, described in the language in use.
  TSimCommandLine();
  TSimCommandLine(const TSimCommandLine&) = delete;
  TSimCommandLine& operator=(const TSimCommandLine&) = delete;

  CLI::App& App() { return FApp; }
  const TValueOptions& Values() const { return FValues; }
  // What the options read so far say.
  const TSimOptions& Options() const { return FOptions; }

 private:
  void AddPortAndLine();
  void AddCassettes();
  void AddFaults();
  void AddReplay();
  void AddScenario();
  void AddOutput();

  CLI::App FApp;
  TValueOptions FValues;
  TSimOptions FOptions;
};
