#pragma once
// A line under test in real time: the peer is a device end the test holds
// (a pseudo-terminal's master, a real port, a Wine COM port), its sends come
// on schedule from a thread, and the line's clock is the steady clock.
#include <memory>

#include "ScheduledSender.h"
#include "SerialContract.h"

// The device end of the line, as the test drives it.
class TPeerEnd {
 public:
  virtual ~TPeerEnd() = default;
  virtual void Send(const std::vector<uint8_t>& Bytes) = 0;
  // What came, until Count bytes came or Timeout passed.
  virtual std::vector<uint8_t> Receive(std::size_t Count, milliseconds Timeout) = 0;
  virtual void HangUp() {}
};

class TRealTimeLine : public TContractLine {
 public:
  TLineTime PeerSends(const std::vector<TTimedBytes>& Schedule) override { return FSender.Start(Schedule); }
  void PeerFinishes() override { FSender.Finish(); }
  std::vector<uint8_t> PeerReceives(std::size_t Count) override;
  void PeerHangsUp() override;
  TLineTime Now() override { return SteadyNow(); }
  void Pause(milliseconds Time) override;

 protected:
  explicit TRealTimeLine(std::unique_ptr<TPeerEnd> Peer) : FPeer(std::move(Peer)) {}

 private:
  std::unique_ptr<TPeerEnd> FPeer;
  // Goes first, so no send outlives the peer.
  TScheduledSender FSender{[this](const std::vector<uint8_t>& Bytes) { FPeer->Send(Bytes); }};
};
