#pragma once
// A real session recorded: kesmar-sim with the given options, kesmar-cli
// running the given commands against it through a TPtyRecorder, and the
// chunks kept in a capture file.
#include <string>
#include <vector>

#include "CaptureChunk.h"
#include "TemporaryConfigHome.h"

struct TRecordedSession {
  std::string Log;  // what kesmar-cli printed
  std::vector<TCaptureChunk> Chunks;
  std::string Capture;  // the file they were written to
};

// Runs kesmar-cli with Commands on COM HostPort, which reaches kesmar-sim
// (with SimOptions) on COM DevicePort through the recorder; the capture file
// goes into Home.
TRecordedSession RecordSession(TTemporaryConfigHome& Home, const std::vector<std::string>& SimOptions,
                               const std::vector<std::string>& Commands);

// kesmar-cli with Arguments run to its end: what it printed.
std::string RunCli(const std::vector<std::string>& Arguments);
