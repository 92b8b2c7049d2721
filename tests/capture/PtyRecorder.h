#pragma once
// Stands on the line between a host and a device: the host opens a
// pseudo-terminal of the recorder's, the recorder opens the device's port,
// and every chunk either side sends is passed on as it comes and kept with
// its direction and time, as a capture keeps a session.
#include <string>
#include <thread>
#include <vector>

#include "CaptureChunk.h"
#include "PseudoTerminal.h"

class TPtyRecorder {
 public:
  // Opens DevicePath raw; throws std::runtime_error when it cannot.
  explicit TPtyRecorder(const std::string& DevicePath);
  ~TPtyRecorder();
  TPtyRecorder(const TPtyRecorder&) = delete;
  TPtyRecorder& operator=(const TPtyRecorder&) = delete;

  // The port the host opens.
  const std::string& HostPath() const { return FHost.SlavePath(); }
  // Passes on what is still on its way and stops; the chunks, oldest first.
  std::vector<TCaptureChunk> Stop();

 private:
  void Copy();
  // Reads what From holds and writes it to To; false when nothing came.
  bool Pass(int From, int To, TChunkDirection Direction);

  TPseudoTerminal FHost;
  int FDevice = -1;
  int FStop[2] = {-1, -1};
  std::vector<TCaptureChunk> FChunks;  // the copying thread's until Stop joins it
  std::thread FThread;
};
