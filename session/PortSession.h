#pragma once
// One dispenser on one port, as every front end works it: the driver, its
// reports passed on as log lines and written to the journal first, the open
// with its journal notes and, when it fails, the reason (from what the
// driver kept of the failure: the port is not opened again to find out), and
// the look at whether the open port's device is still there.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CommandResult.h"
#include "Dispenser.h"
#include "Journal.h"
#include "PortDiagnosis.h"

// One report of the driver as a front end gets it: the log line already
// rendered, and a result line's figures with it, so that no front end renders
// the line again or asks the driver during its report.
struct TLogReport {
  unsigned Port = 0;
  int32_t Code = 0;
  std::string Text;
  std::chrono::system_clock::time_point At;
  std::vector<TResultField> Fields;  // a result line's figures, from the driver's typed result
  std::string Line;                  // "303 : SENSOR0: 0 SENSOR1: 0", as the log and the journal show it
};

class TPortSession {
 public:
  using TLineSink = std::function<void(const TLogReport&)>;
  using TResultHook = std::function<void(const TCommandResult& Result)>;
  using TWaitSink = std::function<void(const TWaitReport& Report)>;

  // On the machine's serial ports, with a driver of its own.
  TPortSession(unsigned Port, TJournal* Journal, TLineSink OnLine);
  // On Driver, which must outlive the session. Either way the session is
  // the driver's OnMessage, OnDecoded, OnResult and OnWait. Journal, when
  // given, must outlive it; OnLine gets every report on the thread that runs
  // the driver call.
  TPortSession(TDispenser& Driver, unsigned Port, TJournal* Journal, TLineSink OnLine);
  ~TPortSession();  // closes the port and leaves the driver's events empty
  TPortSession(const TPortSession&) = delete;
  TPortSession& operator=(const TPortSession&) = delete;

  // Opens the port as "Init" does and notes it in the journal, one note of
  // where it led and whether it opened or why not; false after the driver's
  // line 100, and WhyNotOpened says why.
  bool Open();
  // The same on port Port from now on.
  bool Open(unsigned Port);
  // Looks for a device that was not there: opens the port as Open does, but
  // a failure reports and notes nothing, so that looking every second
  // leaves no trace. Found, it is noted as an "Init" that opened.
  bool Reopen();
  void Close();

  // Why the last Open failed, one plain sentence for every front end.
  std::string WhyNotOpened() const;
  // The device the port led to when it opened; empty when the system names
  // none.
  std::string OpenedDevice() const;

  // The open port has hung up or its device has gone: only Reopen helps.
  // Asks the driver: never while a call runs on another thread.
  bool DeviceGone() { return FDriver.DeviceGone(); }
  // How the open port's device showed that it has gone, or empty while it is
  // there. AskDriver also asks the driver, as DeviceGone does; without it
  // the port's name alone is looked up, which is safe while a call runs.
  std::string WhyGone(bool AskDriver);
  // Closes the port whose device has gone and notes it, Why from WhyGone:
  // the one sentence every front end's journal has for it.
  void CloseGone(const std::string& Why);

  // The raw read of what waits on the port. A read that fails is noted in
  // the journal, then raised on as the driver raised it.
  void ReadPort();

  // One report of the driver: to the journal, then to OnLine, a result
  // line with its figures.
  void Report(int32_t Code, const std::string& Text);
  // Hook, while set, gets what each command came to (a command's judge).
  void SetResultHook(TResultHook Hook) { FResultHook = std::move(Hook); }
  // Sink, while set, follows the steps of each driver call (TWaitReport), on
  // the thread that runs the call.
  void SetWaitSink(TWaitSink Sink) { FWaitSink = std::move(Sink); }
  // A note in the journal, when there is one.
  void Note(const std::string& Text);

  unsigned Port() const;
  TDispenser& Driver() { return FDriver; }

 private:
  // Makes the session the driver's listener.
  void Listen();
  // Opens the driver's port and keeps where it led or why it did not open.
  bool OpenDriverPort(unsigned Port, TPortDiagnosis& Where);

  std::unique_ptr<TDispenser> FOwnedDriver;
  TDispenser& FDriver;
  TJournal* FJournal;
  TLineSink FOnLine;
  TResultHook FResultHook;
  TWaitSink FWaitSink;
  // The reply being decoded, until its result line comes.
  std::optional<TCommandResult> FDecoded;
  bool FQuiet = false;  // reports are dropped while Reopen looks

  // Written by Open on the thread that runs it, read by the device watch.
  mutable std::mutex FLock;
  unsigned FPort;
  std::string FOpenedDevice;
  std::string FWhyNotOpened;
};
