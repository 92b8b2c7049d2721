/*
 * Appends chunks to a capture file, splitting a long one over several records. The constructor
 * opens two libpcap handles, a dead one that only carries the format and the dumper that writes;
 * both live as long as the object. Write builds each record as direction byte plus data and
 * flushes once per chunk.
 */
#include "CaptureWriter.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <vector>

#include "CaptureFormat.h"
#include "CaptureReader.h"
#include "Translate.h"

TCaptureWriter::TCaptureWriter(const std::string& Path)
    : FPath(Path),
      FPcap(pcap_open_dead_with_tstamp_precision(CaptureFormat::kLinkType, CaptureFormat::kSnapLength,
                                                 PCAP_TSTAMP_PRECISION_MICRO)) {
  if (FPcap == nullptr) throw TCaptureError(Tr("cannot start the capture file {1}", {Path}));
  FDumper = pcap_dump_open(FPcap, Path.c_str());
  if (FDumper == nullptr) {
    // The text lies inside the handle, so it is copied before the close. The destructor does not
    // run when a constructor throws, hence the close by hand.
    const std::string Why = pcap_geterr(FPcap);
    pcap_close(FPcap);
    throw TCaptureError(Tr("cannot write the capture file {1}: {2}", {Path, Why}));
  }
}

TCaptureWriter::~TCaptureWriter() {
  pcap_dump_close(FDumper);
  pcap_close(FPcap);
}

void TCaptureWriter::Write(TChunkDirection Direction, TChunkTime Time, std::span<const uint8_t> Bytes) {
  // Rounding down keeps tv_usec from 0 to 999999 even before 1970: -0.25 s becomes -1 s and 750000
  // us.
  const auto Seconds = std::chrono::floor<std::chrono::seconds>(Time);
  pcap_pkthdr Header{};
  Header.ts.tv_sec = static_cast<time_t>(Seconds.time_since_epoch().count());
  Header.ts.tv_usec = static_cast<suseconds_t>((Time - Seconds).count());
  constexpr size_t kMostBytes = CaptureFormat::kSnapLength - CaptureFormat::kDirectionBytes;
  std::vector<uint8_t> Record;
  size_t Done = 0;
  // The body runs at least once, so an empty chunk still leaves a record of one byte. 70000 bytes
  // become records carrying 65534 and 4466.
  do {
    const size_t Count = std::min(kMostBytes, Bytes.size() - Done);
    Record.assign(1, CaptureFormat::DirectionByte(Direction));
    Record.insert(Record.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(Done),
                  Bytes.begin() + static_cast<std::ptrdiff_t>(Done + Count));
    Header.caplen = Header.len = static_cast<bpf_u_int32>(Record.size());
    pcap_dump(reinterpret_cast<u_char*>(FDumper), &Header, Record.data());
    Done += Count;
  } while (Done < Bytes.size());
  // pcap_dump returns no status, so a failed write can show only here.
  if (pcap_dump_flush(FDumper) != 0) throw TCaptureError(Tr("cannot write the capture file {1}", {FPath}));
}
