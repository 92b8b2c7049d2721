/*
 * Replays a capture as a device on a pseudo-terminal, with the calling thread asleep in sigwait
 * while the host serves it. A strict replay that stops at a difference raises a signal itself, so
 * both ways of ending pass through the same exit.
 */
#include "SimReplay.h"

#include <unistd.h>

#include <atomic>
#include <iostream>

#include "CaptureReader.h"
#include "ComPortMap.h"
#include "ControlsEscaped.h"
#include "PortLink.h"
#include "ReplayHost.h"
#include "TerminalKeeper.h"

std::vector<TReplayStep> LoadReplay(const TSimOptions& Options) {
  return ReplaySteps(ReadCapture(Options.Replay.File));
}

int ServeReplay(const TSimOptions& Options, std::vector<TReplayStep> Steps, const std::string& MapDirectory,
                const sigset_t& StopSignals, TTraceWriter& Output) {
  std::atomic<bool> Stopped = false;
  TReplayHost Host(
      TReplayDevice(std::move(Steps), Options.Replay.Config),
      [](const std::string& Note) { std::cerr << "kesmar-sim: " + ControlsEscaped(Note) + "\n"
                                              << std::flush; },
      [&Stopped] {
        // Set before the signal goes out, so that the status below already tells this stop from
        // one asked for outside.
        Stopped = true;
        ::kill(::getpid(), SIGTERM);
      });
  // As the virtual device's: no program that opens the port takes it as its terminal.
  const TTerminalKeeper Keeper(Host.SlavePath());
  // Declared after the host, so destroyed while the host still exists.
  TPortLink Link(ComPortMapEntry(MapDirectory, Options.Com), Host.SlavePath());
  Output.Post("kesmar-sim: COM" + std::to_string(Options.Com) + " is " + Host.SlavePath());
  int Signal = 0;
  // SIGTERM must be in this set and blocked, or its default action would end the process here.
  sigwait(&StopSignals, &Signal);
  // English in every language, as the other --stats line: scripts read it.
  if (Options.Stats)
    Output.Post("kesmar-sim: COM" + std::to_string(Options.Com) + " replay differences " +
                std::to_string(Host.Differences()));
  return Stopped ? 1 : 0;
}
