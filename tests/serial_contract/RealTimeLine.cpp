#include "RealTimeLine.h"

#include <thread>

std::vector<uint8_t> TRealTimeLine::PeerReceives(std::size_t Count) {
  // Generous: long enough for a loaded machine, short against a hang.
  return FPeer->Receive(Count, milliseconds(2000));
}

void TRealTimeLine::PeerHangsUp() {
  FSender.Finish();
  FPeer->HangUp();
}

void TRealTimeLine::Pause(milliseconds Time) { std::this_thread::sleep_for(Time); }
