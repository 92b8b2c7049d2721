#pragma once
// How a recorded session is replayed (kesmar-sim --replay).
#include <string>

struct TReplayConfig {
  double Speed = 1.0;  // recorded delays are divided by it
  bool Strict = false;
};

struct TReplayOptions {
  std::string File;  // none: no replay, the virtual dispenser answers
  TReplayConfig Config;
};
