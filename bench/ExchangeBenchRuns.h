#pragma once
// The exchange benchmark, apart from the port it runs on: each of the seven
// commands many times against the virtual dispenser paced at 9600 baud, per
// command the median time from the call to its last log line against the
// wire floor and the floor a pseudo-terminal allows; then the same against
// an unpaced dispenser that answers at once. kesmar-exchange-bench runs it
// over a pseudo-terminal on Linux, and as a Windows program under Wine.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "Dispenser.h"
#include "VirtualDispenser.h"

using TSteady = std::chrono::steady_clock;

// What one run of a command took and carried.
struct TExchangeRun {
  TSteady::time_point LastLine;  // when its last report came
  size_t HostBytes = 0;          // frame and ACK, as sent
  size_t DeviceBytes = 0;        // ACK and reply, as received
};

// A driver on a port to a virtual dispenser of a given configuration.
class TExchangePort {
 public:
  virtual ~TExchangePort() = default;
  virtual TDispenser& Driver() = 0;
  // Before a run: forgets earlier reports.
  virtual void BeginRun() = 0;
  // After a run: the exchange as it went; false when it cannot be told.
  virtual bool EndRun(TExchangeRun& Run) = 0;
};

using TExchangePortFactory = std::function<std::unique_ptr<TExchangePort>(const TVirtualDispenserConfig& Config)>;

// Parses [--runs N], prints both tables; the program's exit status.
int RunExchangeBench(int argc, char* argv[], const TExchangePortFactory& MakePort);

// The floor a pseudo-terminal allows for an exchange of Bytes bytes (both
// directions) against a paced virtual dispenser: every byte at the line's
// speed but two (the virtual dispenser writes each byte the moment it starts
// on the wire, so the last reply byte's own time is not waited for, and the
// host's ACK goes into the pseudo-terminal at once), plus both turnarounds.
double PtyFloorMs(size_t Bytes, const TVirtualDispenserConfig& Config);
