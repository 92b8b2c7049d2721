#pragma once
// The status line under the window's client area: one line that always says
// what the console is doing. Between commands it tells the port (not open,
// open and where it leads, why it would not open, its device gone), how the
// last command failed, or a notice; while a command runs, the command's step
// and, while it waits, the time left until the driver's own deadline.
#include <optional>
#include <string>

#include "CommandResult.h"
#include "SessionTexts.h"
#include "Translate.h"

class TStatusLine {
 public:
  std::string Text() const;

  void PortOpened(unsigned PortNumber, const std::string& Device);
  // Why "Init" failed, one plain sentence (TPortSession::WhyNotOpened).
  void PortFailed(const std::string& Why);
  // The open port's device went away. While a command runs it stands in
  // for the command's step; between commands the port has been closed and
  // "Init" opens it again, which the port's line says in place of how the
  // command ended.
  void PortGone();
  // Shown in place of the port until the next command begins.
  void Notice(const std::string& Text);
  // The journal stopped for good: the reason as a notice, and from then on
  // a mark in front of the port (or of how the last command failed) between
  // commands, so that the window keeps saying that no journal is being
  // written.
  void JournalStopped(const std::string& Why);

  // Command is the caption of the button that runs it ("Status").
  void CommandStarted(const std::string& Command);
  void CommandStep(const TWaitReport& Report);
  // A command that did not end Good says how it ended, in place of the
  // port, until the next command begins; the log has the details.
  void CommandEnded(TCommandOutcome Outcome = TCommandOutcome::Good);

 private:
  std::string FPort = Tr("Port: not open");
  std::string FPortOpened;  // "COM2 → /dev/pts/3" while the port is open
  // The latest of a notice and a failed command's end, until the next command.
  std::optional<std::string> FNotice;
  bool FNoticeIsOutcome = false;
  std::optional<std::string> FCommand;
  std::optional<TWaitReport> FStep;
  bool FGoneDuringCommand = false;
  bool FJournalStopped = false;
};

// The notice of a journal that stopped, Why being the journal's sentence.
std::string JournalStoppedText(const std::string& Why);
// How Command ended, with its caption (CommandEndText); empty for Good.
std::string OutcomeText(const std::string& Command, TCommandOutcome Outcome);
