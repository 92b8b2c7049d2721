#pragma once
// The burn-in's progress on standard error: on a terminal one line per port,
// redrawn in place; otherwise plain lines at a steady pace.
#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

#include "BurnInPlan.h"
#include "PortTally.h"

// "COM2  cycle 12/500  ok 58  failed 2  elapsed 1:02  left 40:11  now status".
std::string ProgressLine(const TPortProgress& Port, const TBurnInPlan& Plan, std::chrono::seconds Elapsed, bool Colour);

class TProgressView {
 public:
  TProgressView(std::ostream& Err, const TBurnInPlan& Plan, bool Terminal, bool Colour);
  // Draws when its time has come: at once on a terminal, every
  // Plan.ProgressEvery otherwise.
  void Update(const std::vector<TPortProgress>& Ports, std::chrono::steady_clock::duration Elapsed);
  // The last state of every port, on a terminal in place of the live lines.
  void Finish(const std::vector<TPortProgress>& Ports, std::chrono::steady_clock::duration Elapsed);
  // A message above the live lines.
  void Say(const std::string& Message);

 private:
  void Draw(const std::vector<TPortProgress>& Ports, std::chrono::steady_clock::duration Elapsed);

  std::ostream& FErr;
  const TBurnInPlan& FPlan;
  bool FTerminal;
  bool FColour;
  size_t FLinesShown = 0;  // live lines on the terminal, to go back over
  std::chrono::steady_clock::duration FLastPlain{};
};
