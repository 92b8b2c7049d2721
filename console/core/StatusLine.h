#pragma once
// The status line under the window's client area: one line that always says
// what the console is doing. Between commands it tells the port (not open,
// open and where it leads, why it would not open, its device gone) or a
// notice; while a command runs, the command's step and, while it waits, the
// time left until the driver's own deadline.
#include <optional>
#include <string>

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
  // "Init" opens it again.
  void PortGone();
  // Shown in place of the port until the next command begins.
  void Notice(const std::string& Text);
  // The journal stopped for good: the reason as a notice, and from then on
  // a mark in front of the port between commands, so that the window keeps
  // saying that no journal is being written.
  void JournalStopped(const std::string& Why);

  // Command is the caption of the button that runs it ("Status").
  void CommandStarted(const std::string& Command);
  void CommandStep(const TWaitReport& Report);
  void CommandEnded();

 private:
  std::string FPort = Tr("Port: not open");
  std::string FPortOpened;  // "COM2 → /dev/pts/3" while the port is open
  std::optional<std::string> FNotice;
  std::optional<std::string> FCommand;
  std::optional<TWaitReport> FStep;
  bool FGoneDuringCommand = false;
  bool FJournalStopped = false;
};

// The notice of a journal that stopped, Why being the journal's sentence.
std::string JournalStoppedText(const std::string& Why);
