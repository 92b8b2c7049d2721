// The contract on the virtual line, in virtual time: the test is the device
// end, delivering bytes at set moments and reading back what the host wrote.
#include "SerialContract.h"
#include "VirtualLine.h"

namespace {

class TVirtualContractLine final : public TContractLine {
 public:
  TSerialService& Service() override { return FLine; }
  std::string PortName() const override { return "Com1:"; }
  // One line, one program: there is nobody else to keep out. Its writes are
  // instant, so it never fills; and it models no device line of its own.
  std::set<TCapability> Capabilities() const override {
    return {TCapability::ExclusiveOpen, TCapability::ModemFlagsReadBack, TCapability::HangUp};
  }
  // Virtual time is exact.
  TTolerance Tolerance() const override { return {milliseconds(0), milliseconds(0)}; }
  std::vector<THandle> ForeignHandles() override { return {4242}; }

  TLineTime PeerSends(const std::vector<TTimedBytes>& Schedule) override {
    for (const TTimedBytes& Send : Schedule) FLine.Deliver(Send.Bytes, FLine.Elapsed() + Send.At);
    return FLine.Elapsed();
  }
  // The whole schedule is delivered ahead; the reads take it as time passes.
  void PeerFinishes() override {}
  std::vector<uint8_t> PeerReceives(std::size_t Count) override {
    std::vector<uint8_t> Written;
    for (const TVirtualLine::TWrite& Write : FLine.Writes())
      Written.insert(Written.end(), Write.Bytes.begin(), Write.Bytes.end());
    const std::size_t End = std::min(Written.size(), FReceived + Count);
    std::vector<uint8_t> Taken(Written.begin() + static_cast<std::ptrdiff_t>(FReceived),
                               Written.begin() + static_cast<std::ptrdiff_t>(End));
    FReceived = End;
    return Taken;
  }
  void PeerHangsUp() override { FLine.HangUpAt(FLine.Elapsed()); }

  TLineTime Now() override { return FLine.Elapsed(); }
  void Pause(milliseconds Time) override { FLine.Advance(Time); }

 private:
  TVirtualLine FLine;
  std::size_t FReceived = 0;  // bytes of the host's writes the peer has taken
};

const std::vector<TContractLineMaker> kLines{
    {"VirtualLine", [] { return std::make_unique<TVirtualContractLine>(); }},
};

}  // namespace

INSTANTIATE_SERIAL_CONTRACT(Virtual, kLines);
