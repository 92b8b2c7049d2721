// The wait for a quiet line between two commands that follow each other
// with no person between them.
#include "Dispenser.h"

TQuietLine TDispenser::AwaitQuietLine() {
  if (!FOpened) return TQuietLine::Gone;
  TBuffer Bytes{};
  for (int Read = 0; Read < kQuietWaitReads; ++Read) {
    if (StopRequested()) return TQuietLine::Stopped;
    ReportStep(TDriverStep::AwaitingQuiet);
    uint32_t Count = 0;
    // A read that fails shows no quiet: it counts against the bound, so a
    // port that fails every read at once is not read without end.
    if (!FService.Read(FHandle, Bytes.data(), Bytes.size(), Count)) {
      if (FService.DeviceGone(FHandle)) return TQuietLine::Gone;
      continue;
    }
    if (Count == 0) return TQuietLine::Quiet;
    Notify(MessageCode::kRawRead, HexDump(Bytes.data(), Count));
  }
  return TQuietLine::StillBusy;
}
