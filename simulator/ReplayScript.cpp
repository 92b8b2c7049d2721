/*
 * Turns a capture into replay steps: each host chunk goes through THostUnits, each unit that
 * completes opens a step, and each device chunk joins the latest step.
 */
#include "ReplayScript.h"

#include "CaptureReader.h"
#include "HostUnits.h"
#include "Translate.h"

std::vector<TReplayStep> ReplaySteps(const std::vector<TCaptureChunk>& Chunks) {
  THostUnits Units;
  std::vector<TReplayStep> Steps;
  TChunkTime StepTime{};
  bool DeviceSpoke = false;
  for (size_t Record = 1; Record <= Chunks.size(); ++Record) {
    const TCaptureChunk& Chunk = Chunks[Record - 1];
    if (Chunk.Direction == TChunkDirection::HostToDevice) {
      for (std::vector<uint8_t>& Unit : Units.Push(Chunk.Bytes)) {
        Steps.push_back({Record, std::move(Unit), {}});
        // Delays run from the chunk that completed the unit: completed at 1,000 us and answered at
        // 3,500 us, it gets a Delay of 2,500. Of several units in one chunk, the last gets the
        // answers.
        StepTime = Chunk.Time;
      }
    } else {
      DeviceSpoke = true;
      if (!Steps.empty()) Steps.back().Answers.push_back({Chunk.Time - StepTime, Chunk.Bytes});
    }
  }
  if (!DeviceSpoke) throw TCaptureError(Tr("the capture holds nothing the device sent"));
  return Steps;
}
