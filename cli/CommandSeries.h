#pragma once
// Commands one after another on one port with no person between them: a
// burn-in's sequence, a command list. A device may still be answering a
// command whose exchange failed (an ACK after the host stopped waiting for
// it, a reply past its deadline); a frame sent into that answer takes it for
// its own, and every later exchange meets the answer before it. So after a
// failed exchange the next frame waits for a quiet line.
#include "CommandRecord.h"
#include "PortSession.h"

class TCommandSeries {
 public:
  explicit TCommandSeries(TPortSession& Session) : FSession(Session) {}

  // Runs Word as RunJudged does; after a failed exchange, once the line has
  // gone quiet. A stop request or a device gone ends that wait, and the
  // command then ends as it would without it.
  TCommandRecord Run(const TCommandWord& Word);
  // The port was opened anew: nothing of an exchange on the old one comes.
  void Reopened() { FAfterFailure = false; }

 private:
  void AwaitQuietLine();

  TPortSession& FSession;
  bool FAfterFailure = false;
};
