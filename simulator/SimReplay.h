#pragma once
// kesmar-sim --replay: the dispenser of a capture file, published as the
// virtual one is.
#include <signal.h>

#include <string>
#include <vector>

#include "ReplayScript.h"
#include "SimOptions.h"
#include "TraceWriter.h"

// The device's part of the capture file Options.Replay.File. Throws
// TCaptureError for a file that cannot be replayed; nothing is published
// then.
std::vector<TReplayStep> LoadReplay(const TSimOptions& Options);

// Serves Steps as COM Options.Com until a stop signal comes, or a strict
// replay stops at a difference (status 1). Each thing the device finds goes
// to standard error once; the port's line and --stats to Output.
int ServeReplay(const TSimOptions& Options, std::vector<TReplayStep> Steps, const std::string& MapDirectory,
                const sigset_t& StopSignals, TTraceWriter& Output);
