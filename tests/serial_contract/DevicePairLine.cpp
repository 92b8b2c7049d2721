// The contract on two real ports wired to each other, named by the
// environment: KESMAR_CONTRACT_DEVICE is opened by the Linux serial service,
// KESMAR_CONTRACT_PEER by the test, raw. KESMAR_CONTRACT_MODEM_LINES=1 says
// the device has DTR and RTS to check. Without the two names these cases are
// not made at all: they belong to a stage that has the hardware (a guest
// with emulated ports), and every other run would list them as skipped for
// ever. A stage that sets only one name gets failing cases, not silence.
#include <cstdlib>
#include <stdexcept>

#include "LinuxPortLine.h"
#include "RawTerminalEnd.h"

namespace {

std::string Variable(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value ? Value : "";
}

std::string Required(const char* Name) {
  const std::string Value = Variable(Name);
  if (Value.empty()) throw std::runtime_error(std::string(Name) + " is not set: the device pair needs both ports");
  return Value;
}

class TDevicePairLine final : public TLinuxPortLine {
 public:
  static std::unique_ptr<TContractLine> Make() {
    const std::string Device = Required("KESMAR_CONTRACT_DEVICE");
    auto Peer = std::make_unique<TRawTerminalEnd>(Required("KESMAR_CONTRACT_PEER"));
    const TRawTerminalEnd& PeerPort = *Peer;
    return std::unique_ptr<TContractLine>(new TDevicePairLine(std::move(Peer), PeerPort, Device));
  }

  // The line has no flow control and no carrier is watched: the device
  // drains its output at its own pace whether the peer reads or not, and the
  // peer's closing its port leaves the device's line as it was.
  std::set<TCapability> Capabilities() const override {
    std::set<TCapability> Can{TCapability::ExclusiveOpen, TCapability::ExclusiveAgainstOtherPrograms,
                              TCapability::DeviceLine, TCapability::ModemFlagsReadBack};
    if (Variable("KESMAR_CONTRACT_MODEM_LINES") == "1") Can.insert(TCapability::ModemLines);
    return Can;
  }
  // The peer's port is a live terminal this service never opened.
  std::vector<THandle> ForeignHandles() override { return {FPeer.Descriptor(), 4242}; }

 private:
  // The line owns its peer; the port stays where it is.
  TDevicePairLine(std::unique_ptr<TPeerEnd> Peer, const TRawTerminalEnd& PeerPort, const std::string& Device)
      : TLinuxPortLine(std::move(Peer), Device), FPeer(PeerPort) {}

  const TRawTerminalEnd& FPeer;
};

std::vector<TContractLineMaker> DevicePairs() {
  if (Variable("KESMAR_CONTRACT_DEVICE").empty() && Variable("KESMAR_CONTRACT_PEER").empty()) return {};
  return {{"DevicePair", TDevicePairLine::Make}};
}

}  // namespace

INSTANTIATE_SERIAL_CONTRACT(Real, DevicePairs());
