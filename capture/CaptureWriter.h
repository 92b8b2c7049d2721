#pragma once
// Writes chunks to a capture file through libpcap, each record on disk as
// soon as it is written, so a session cut short still leaves a file to read.
#include <span>
#include <string>

#include "CaptureChunk.h"

struct pcap;
struct pcap_dumper;

class TCaptureWriter {
 public:
  // Creates or empties Path; throws TCaptureError when it cannot.
  explicit TCaptureWriter(const std::string& Path);
  ~TCaptureWriter();
  TCaptureWriter(const TCaptureWriter&) = delete;
  TCaptureWriter& operator=(const TCaptureWriter&) = delete;

  // Throws TCaptureError when the file takes no more.
  void Write(TChunkDirection Direction, TChunkTime Time, std::span<const uint8_t> Bytes);

 private:
  std::string FPath;
  pcap* FPcap = nullptr;
  pcap_dumper* FDumper = nullptr;
};
