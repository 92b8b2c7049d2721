/*
 * Keeps a single status line on a stream and refreshes it about once a second from a thread of its
 * own. Follow stores the wait and draws it at once; the ticker then redraws from the same fields
 * until Clear or another step empties FWait. FMutex guards those fields and the writes to the
 * stream, and FWake rouses the ticker for a new wait or the end.
 */
#include "WaitLine.h"

#include <algorithm>

#include "SessionTexts.h"
#include "TextColumns.h"

TWaitLine::TWaitLine(std::ostream& Err, std::string Port)
    : FErr(Err), FPort(std::move(Port)), FTicker([this] { CountDown(); }) {}

TWaitLine::~TWaitLine() {
  {
    const std::lock_guard Lock(FMutex);
    FEnding = true;
    Wipe();
  }
  FWake.notify_all();
  FTicker.join();
}

void TWaitLine::Follow(const std::string& Command, const TWaitReport& Report) {
  const std::lock_guard Lock(FMutex);
  if (Report.Step != TDriverStep::AwaitingReply) {
    FWait.reset();
    Wipe();
    return;
  }
  FWait = Report;
  FCommand = Command;
  FSince = std::chrono::steady_clock::now();
  Draw();
  FWake.notify_all();
}

void TWaitLine::Clear() {
  const std::lock_guard Lock(FMutex);
  FWait.reset();
  Wipe();
}

// Needs FWait set. The time left is worked out anew from FSince, so late or extra wake-ups do not
// skew it: 45 s reported and 3.2 s waited give 41.8 s.
void TWaitLine::Draw() {
  TWaitReport Now = *FWait;
  const double Waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - FSince).count();
  Now.SecondsLeft = std::max(0.0, Now.SecondsLeft - Waited);
  std::string Text = FPort;
  Text.append(" ").append(FCommand).append(": ").append(StepText(Now));
  const size_t Width = TextColumns(Text);
  // Blanks over what a longer line before it left.
  FErr << '\r' << Text << std::string(FShown > Width ? FShown - Width : 0, ' ') << std::flush;
  FShown = std::max(FShown, Width);
}

void TWaitLine::Wipe() {
  if (FShown == 0) return;
  FErr << '\r' << std::string(FShown, ' ') << '\r' << std::flush;
  FShown = 0;
}

void TWaitLine::CountDown() {
  std::unique_lock Lock(FMutex);
  while (!FEnding) {
    if (!FWait) {
      FWake.wait(Lock);
      continue;
    }
    FWake.wait_for(Lock, std::chrono::seconds(1));
    // The lock was free during the wait, so the wait may be over or the object ending by now.
    if (FWait && !FEnding) Draw();
  }
}
