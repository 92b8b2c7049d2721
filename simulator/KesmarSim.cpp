// kesmar-sim: the virtual dispenser on a pseudo-terminal, published as a COM
// port in the port map until it is stopped (SIGINT, SIGTERM or SIGHUP, or the
// reader of its trace going away). Whatever its reader does, the output never
// holds up the device or the stop: it is written by a TTraceWriter.
#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "CaptureReader.h"
#include "ComPortMap.h"
#include "CommandLine.h"
#include "ControlsEscaped.h"
#include "Language.h"
#include "PortLink.h"
#include "PtyDispenserHost.h"
#include "Scenario.h"
#include "SimOptions.h"
#include "SimReplay.h"
#include "TerminalKeeper.h"
#include "TraceWriter.h"
#include "Translate.h"

namespace {

// One line, so that a test can hold a host's own counts against it. It
// stays English in every language, as does the line naming the device:
// scripts read both.
std::string StatsLine(unsigned Com, const TDeviceStats& Stats) {
  return "kesmar-sim: COM" + std::to_string(Com) + " did frames " + std::to_string(Stats.Frames) + ", naks " +
         std::to_string(Stats.Naks) + ", commands " + std::to_string(Stats.Commands) + ", replies " +
         std::to_string(Stats.Replies) + ", replies taken " + std::to_string(Stats.RepliesTaken) +
         ", notes dispensed " + std::to_string(Stats.NotesDispensed) + ", notes rejected " +
         std::to_string(Stats.NotesRejected);
}

// The message may carry outside text (a link's target): one line, whatever it holds.
int Fail(const std::string& Message) {
  std::cerr << "kesmar-sim: " << ControlsEscaped(Message) << "\n";
  return 1;
}

// Blocks the stop signals in every thread, so that the main thread alone
// takes them with sigwait and the link is removed on the way out.
sigset_t BlockStopSignals() {
  sigset_t Signals;
  sigemptyset(&Signals);
  for (int Signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&Signals, Signal);
  pthread_sigmask(SIG_BLOCK, &Signals, nullptr);
  return Signals;
}

}  // namespace

int main(int argc, char** argv) {
  UseUserLanguage();
  TSimCommandLine CommandLine;
  try {
    if (const std::optional<int> Status =
            ReadCommandLine(CommandLine.App(), CommandLine.Values(), argc, argv, {}, std::cout, std::cerr))
      return *Status;
  } catch (const TScenarioError& Mistake) {
    // "FILE:LINE: what": the place to mend is the file, not the command line.
    std::cerr << "kesmar-sim: " << ControlsEscaped(Mistake.what()) << "\n";
    return kUsageStatus;
  }
  const TSimOptions* const Options = &CommandLine.Options();
  const std::string MapDirectory = ComPortMapDirectory();
  if (MapDirectory.empty()) return Fail(Tr("neither XDG_CONFIG_HOME nor HOME is set: there is no port map"));
  // A capture that cannot be replayed is a mistake in the command line.
  std::vector<TReplayStep> Replay;
  try {
    if (!Options->Replay.File.empty()) Replay = LoadReplay(*Options);
  } catch (const TCaptureError& Bad) {
    Fail(Bad.what());
    return 2;
  }

  const sigset_t StopSignals = BlockStopSignals();
  // A trace reader that goes away (kesmar-sim --trace | head) stops the
  // simulator like a stop signal, so that its link is removed too.
  ::signal(SIGPIPE, SIG_IGN);
  TTraceWriter Output(STDOUT_FILENO, [] { ::kill(::getpid(), SIGTERM); });
  TPtyDispenserHost::TTraceSink Trace;
  if (Options->Trace) Trace = [&Output](const std::string& Line) { Output.Post(Line); };
  try {
    if (!Options->Replay.File.empty())
      return ServeReplay(*Options, std::move(Replay), MapDirectory, StopSignals, Output);
    TPtyDispenserHost Host(Options->Device, Trace);
    // Before the port is published: no program that opens it takes it as
    // its terminal (TerminalKeeper.h).
    const TTerminalKeeper Keeper(Host.SlavePath());
    // Made after the host, so it goes first: no one opens a port that is closing.
    TPortLink Link(ComPortMapEntry(MapDirectory, Options->Com), Host.SlavePath());
    Output.Post("kesmar-sim: COM" + std::to_string(Options->Com) + " is " + Host.SlavePath());
    int Signal = 0;
    sigwait(&StopSignals, &Signal);
    // A device being switched off: it ends the exchange under way and starts
    // no other, so a command it carries out is never left out of its count.
    Host.WithDevice([](TVirtualDispenser& Device) { Device.Retire(); });
    if (Options->Stats) {
      // A host's answer already on its way counts: the exchange it ends is
      // done. A host that went away without one holds the stop up no longer.
      Host.WaitUntilIdle(std::chrono::milliseconds(500));
      TDeviceStats Stats;
      Host.WithDevice([&Stats](TVirtualDispenser& Device) { Stats = Device.Stats(); });
      Output.Post(StatsLine(Options->Com, Stats));
    }
  } catch (const std::exception& Failure) {
    return Fail(Failure.what());
  }
  return 0;
}
