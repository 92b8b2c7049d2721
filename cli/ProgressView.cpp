/*
 * Turns the state of each port into one line and keeps those lines current on standard error.
 * Update, and Finish at the end, go through Draw, which builds a line per port with ProgressLine
 * and, on a terminal, moves the cursor back over the lines drawn before. FLinesShown is what ties
 * the calls together: Draw sets it, while Say and Finish reset it so that the next drawing starts
 * below what they left.
 */
#include "ProgressView.h"

#include <cmath>
#include <ostream>

#include "ComPortName.h"
#include "Terminal.h"
#include "Translate.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::seconds;

constexpr char kRed[] = "\033[31m";
constexpr char kPlain[] = "\033[0m";

// A time limit takes precedence; otherwise the average cycle so far is projected. With 12 of 500
// cycles done in 60 s, a cycle takes 5 s and the 488 left give 2440 s. Needs Plan.Cycles set when
// there is no Duration.
std::string TimeLeft(const TPortProgress& Port, const TBurnInPlan& Plan, seconds Elapsed) {
  if (Plan.Duration) return ClockText(*Plan.Duration - Elapsed);
  if (Port.CyclesDone == 0) return "?";
  const double PerCycle = static_cast<double>(Elapsed.count()) / static_cast<double>(Port.CyclesDone);
  return ClockText(seconds(std::llround(PerCycle * static_cast<double>(*Plan.Cycles - Port.CyclesDone))));
}

// Cuts Line to Columns - 1 visible characters: colour sequences and the
// continuation bytes of UTF-8 take no column.
std::string FitToColumns(const std::string& Line, size_t Columns) {
  size_t Visible = 0;
  for (size_t i = 0; i < Line.size(); ++i) {
    if (Line[i] == '\033') {
      // Lands on the "m" that ends the colour sequence, and the loop steps past it. A sequence
      // with no end stops the scan and the line is returned whole.
      i = Line.find('m', i);
      if (i == std::string::npos) break;
      continue;
    }
    if ((static_cast<unsigned char>(Line[i]) & 0xC0) == 0x80) continue;
    // With 80 columns, the 80th visible character triggers the cut and 79 remain. The cut may drop
    // the sequence that ends a colour, so one is added.
    if (++Visible == Columns) return Line.substr(0, i) + kPlain;
  }
  return Line;
}

}  // namespace

std::string ProgressLine(const TPortProgress& Port, const TBurnInPlan& Plan, seconds Elapsed, bool Colour) {
  std::string Line = ComPortLabel(Port.Port) + "  ";
  // Step means different things by State: the reason here, when the device went for Gone, and
  // otherwise what the port is doing now.
  if (Port.State == TPortProgress::TState::NotOpened)
    return Line + (Colour ? kRed : "") + Tr("not opened: {1}", {Port.Step}) + (Colour ? kPlain : "");
  // A finished port shows the cycles it completed, the figure of the summary.
  std::string Cycle = std::to_string(Port.State == TPortProgress::TState::Done ? Port.CyclesDone : Port.Cycle);
  if (Plan.Cycles) Cycle.append("/").append(std::to_string(*Plan.Cycles));
  Line += Tr("cycle {1}  ok {2}", {Cycle, std::to_string(Port.Succeeded)}) + "  ";
  const std::string Failed = Tr("failed {1}", {std::to_string(Port.Failed)});
  Line += Colour && Port.Failed > 0 ? kRed + Failed + kPlain : Failed;
  Line += "  " + Tr("elapsed {1}", {ClockText(Elapsed)});
  if (Port.State == TPortProgress::TState::Done) return Line + "  " + Tr("done");
  if (Port.State == TPortProgress::TState::Stopping) return Line + "  " + Tr("stopping");
  if (Port.State == TPortProgress::TState::Gone)
    return Line + "  " + (Colour ? kRed : "") + Tr("device gone since {1}", {Port.Step}) + (Colour ? kPlain : "");
  const std::string Now = Port.Step.empty() ? Tr("opening") : Port.Step;
  // A run without a limit has no time left to tell, only its way out.
  if (!Plan.Duration && !Plan.Cycles) return Line + "  " + Tr("runs until Ctrl+C  now {1}", {Now});
  return Line + "  " + Tr("left {1}  now {2}", {TimeLeft(Port, Plan, Elapsed), Now});
}

// Plan and Err are kept by reference and must outlive the view.
TProgressView::TProgressView(std::ostream& Err, const TBurnInPlan& Plan, bool Terminal, bool Colour)
    : FErr(Err), FPlan(Plan), FTerminal(Terminal), FColour(Colour) {}

void TProgressView::Update(const std::vector<TPortProgress>& Ports, std::chrono::steady_clock::duration Elapsed) {
  if (FTerminal) {
    Draw(Ports, Elapsed);
  } else if (Elapsed - FLastPlain >= FPlan.ProgressEvery) {
    // Counted from the draw that took place, not from a fixed grid: with an interval of 30 s and a
    // draw at 31 s, the next comes at 61 s or later.
    FLastPlain = Elapsed;
    Draw(Ports, Elapsed);
  }
}

void TProgressView::Finish(const std::vector<TPortProgress>& Ports, std::chrono::steady_clock::duration Elapsed) {
  Draw(Ports, Elapsed);
  // The last lines stay on the screen: a later message or drawing must not go back over them.
  FLinesShown = 0;
}

void TProgressView::Say(const std::string& Message) {
  if (FTerminal && FLinesShown > 0) {
    // Above the live lines, which are drawn again below it.
    FErr << "\033[" << FLinesShown << "F\033[J";
    // The live lines are erased, so the next Draw must not move up, or it would overwrite the
    // message.
    FLinesShown = 0;
  }
  FErr << Message << std::endl;
}

void TProgressView::Draw(const std::vector<TPortProgress>& Ports, std::chrono::steady_clock::duration Elapsed) {
  const seconds Whole = duration_cast<seconds>(Elapsed);
  std::string Text;
  if (FTerminal && FLinesShown > 0) Text += "\033[" + std::to_string(FLinesShown) + "F";
  // Asked anew at each drawing, so a resized terminal is followed; 0 leaves the lines uncut.
  const size_t Columns = FTerminal ? TerminalColumns() : 0;
  for (const TPortProgress& Port : Ports) {
    std::string Line = ProgressLine(Port, FPlan, Whole, FColour);
    // A line that wraps would throw the redrawing off by a row.
    if (Columns > 1) Line = FitToColumns(Line, Columns);
    // The row is cleared first, since a new line may be shorter than the one it replaces.
    Text += FTerminal ? "\033[2K" + Line + "\n" : Line + "\n";
  }
  FErr << Text << std::flush;
  if (FTerminal) FLinesShown = Ports.size();
}
