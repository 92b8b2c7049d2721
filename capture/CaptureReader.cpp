/*
 * Turns a capture file into a list of chunks, or throws and gives none of them. OpenCapture
 * accepts only a file of the expected link type, then ReadCapture steps through its records and
 * RecordDirection reads the leading byte of each. The texts of the errors are translated and name
 * the file.
 */
#include "CaptureReader.h"

#include <pcap/pcap.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CaptureFormat.h"
#include "Translate.h"

namespace {

struct TPcapClose {
  void operator()(pcap_t* Pcap) const { pcap_close(Pcap); }
};
using TPcap = std::unique_ptr<pcap_t, TPcapClose>;

TPcap OpenCapture(const std::string& Path) {
  FILE* File = std::fopen(Path.c_str(), "rb");
  if (File == nullptr) throw TCaptureError(Tr("{1} does not open: {2}", {Path, std::strerror(errno)}));
  char Why[PCAP_ERRBUF_SIZE] = "";
  // On success the handle owns File, and pcap_close closes both. Asking for microseconds lets
  // tv_usec be read as such below, whatever precision the file has.
  TPcap Pcap(pcap_fopen_offline_with_tstamp_precision(File, PCAP_TSTAMP_PRECISION_MICRO, Why));
  if (!Pcap) {
    // A failed open leaves File with the caller, so it is closed here.
    std::fclose(File);
    throw TCaptureError(Tr("{1} is not a capture file: {2}", {Path, Why}));
  }
  if (pcap_datalink(Pcap.get()) != CaptureFormat::kLinkType)
    throw TCaptureError(
        Tr("{1} is a capture of another kind (link type {2}, not {3})",
           {Path, std::to_string(pcap_datalink(Pcap.get())), std::to_string(CaptureFormat::kLinkType)}));
  return Pcap;
}

// Number counts from 1 and serves the error text only. The length is tested before Data[0] is
// read, so an empty record throws too.
TChunkDirection RecordDirection(const std::string& Path, size_t Number, const pcap_pkthdr& Header, const u_char* Data) {
  for (const TChunkDirection Direction : {TChunkDirection::HostToDevice, TChunkDirection::DeviceToHost})
    if (Header.caplen >= CaptureFormat::kDirectionBytes && Data[0] == CaptureFormat::DirectionByte(Direction))
      return Direction;
  throw TCaptureError(Tr("record {1} of {2} says no direction", {std::to_string(Number), Path}));
}

}  // namespace

std::vector<TCaptureChunk> ReadCapture(const std::string& Path) {
  const TPcap Pcap = OpenCapture(Path);
  std::vector<TCaptureChunk> Chunks;
  pcap_pkthdr* Header = nullptr;
  const u_char* Data = nullptr;
  int Status = 0;
  while ((Status = pcap_next_ex(Pcap.get(), &Header, &Data)) == 1) {
    TCaptureChunk Chunk;
    Chunk.Direction = RecordDirection(Path, Chunks.size() + 1, *Header, Data);
    Chunk.Time = TChunkTime(std::chrono::seconds(Header->ts.tv_sec) + std::chrono::microseconds(Header->ts.tv_usec));
    // Copied at once, since libpcap may reuse Data on the next read. A record of 5 captured bytes
    // gives 4; one with the direction byte alone gives an empty chunk.
    Chunk.Bytes.assign(Data + CaptureFormat::kDirectionBytes, Data + Header->caplen);
    Chunks.push_back(std::move(Chunk));
  }
  // PCAP_ERROR_BREAK is the normal end of a file; any other status is a read error.
  if (Status != PCAP_ERROR_BREAK)
    throw TCaptureError(
        Tr("{1} is damaged after record {2}: {3}", {Path, std::to_string(Chunks.size()), pcap_geterr(Pcap.get())}));
  if (Chunks.empty()) throw TCaptureError(Tr("{1} holds no chunk", {Path}));
  return Chunks;
}
