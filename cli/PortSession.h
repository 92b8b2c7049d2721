#pragma once
// One dispenser on one port: the driver, its journal, and every report passed
// on as a log line. Runs the named commands one at a time and judges each.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CommandRecord.h"
#include "Dispenser.h"

class TJournal;

struct TLogReport {
  unsigned Port = 0;
  int32_t Code = 0;
  std::string Text;
  std::chrono::system_clock::time_point At;
  std::vector<TResultField> Fields;  // a result line's figures, from the driver's typed result
};

class TPortSession {
 public:
  using TLineSink = std::function<void(const TLogReport&)>;

  // Journal, when given, must outlive the session; OnLine gets every report
  // on the thread that runs the command.
  TPortSession(unsigned Port, TJournal* Journal, TLineSink OnLine);
  ~TPortSession();  // closes the port
  TPortSession(const TPortSession&) = delete;
  TPortSession& operator=(const TPortSession&) = delete;

  // Opens the port as "Init" does; false after the driver's line 100.
  bool Open();
  // Looks for a device that was not there: opens the port as Open does, but
  // a failure reports nothing, so that looking every second leaves no trace.
  bool Reopen();
  TCommandRecord Run(const TCommandWord& Word);
  void Close();
  // The open port has hung up or its device has gone: only Reopen helps.
  bool DeviceGone() { return FDriver.DeviceGone(); }

  unsigned Port() const { return FPort; }
  TDispenser& Driver() { return FDriver; }

 private:
  void Reported(int32_t Code, const std::string& Text);
  void NoteWhere();

  unsigned FPort;
  TJournal* FJournal;
  TLineSink FOnLine;
  TDispenser FDriver;
  TCommandJudge* FJudge = nullptr;  // the command that runs, if any
  bool FQuiet = false;              // reports are dropped while Reopen looks
};
