#pragma once
// Where the log lines and the commands' outcomes go: plain lines exactly as
// the window's log shows them, or JSON Lines (one object per log line and
// one per command) for other programs.
#include <iosfwd>
#include <memory>
#include <string>

#include "CommandRecord.h"
#include "PortSession.h"

class TCommandOutput {
 public:
  virtual ~TCommandOutput() = default;
  virtual void Line(const TLogReport& Report) = 0;
  virtual void Command(unsigned Port, const TCommandRecord& Record) = 0;
  // A port that could not be opened, and why.
  virtual void PortNotOpened(unsigned Port, const std::string& Reason) = 0;
};

std::unique_ptr<TCommandOutput> MakeTextOutput(std::ostream& Out);
std::unique_ptr<TCommandOutput> MakeJsonOutput(std::ostream& Out);
