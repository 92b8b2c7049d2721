// The contract on a pseudo-terminal pair: the Linux serial service holds the
// slave, the test drives the master.
#include "LinuxPortLine.h"
#include "PseudoTerminal.h"

namespace {

class TMasterEnd final : public TPeerEnd {
 public:
  void Send(const std::vector<uint8_t>& Bytes) override { Pty.WriteMaster(Bytes); }
  std::vector<uint8_t> Receive(std::size_t Count, milliseconds Timeout) override {
    return Pty.ReadMaster(Count, Timeout);
  }
  void HangUp() override { Pty.CloseMaster(); }

  TPseudoTerminal Pty;
};

class TPseudoTerminalLine final : public TLinuxPortLine {
 public:
  static std::unique_ptr<TContractLine> Make() {
    auto Peer = std::make_unique<TMasterEnd>();
    const TPseudoTerminal& Pty = Peer->Pty;
    return std::unique_ptr<TContractLine>(new TPseudoTerminalLine(std::move(Peer), Pty));
  }

  // A pseudo-terminal has no modem lines.
  std::set<TCapability> Capabilities() const override {
    return {TCapability::ExclusiveOpen, TCapability::ExclusiveAgainstOtherPrograms,
            TCapability::DeviceLine,    TCapability::ModemFlagsReadBack,
            TCapability::FullLine,      TCapability::HangUp};
  }
  // The fixture's own slave is a live terminal this service never opened.
  std::vector<THandle> ForeignHandles() override { return {FPty.Slave(), 4242}; }

 private:
  // The line owns its peer; the pseudo-terminal stays where it is.
  TPseudoTerminalLine(std::unique_ptr<TPeerEnd> Peer, const TPseudoTerminal& Pty)
      : TLinuxPortLine(std::move(Peer), Pty.SlavePath()), FPty(Pty) {}

  const TPseudoTerminal& FPty;
};

const std::vector<TContractLineMaker> kLines{
    {"PseudoTerminal", TPseudoTerminalLine::Make},
};

}  // namespace

INSTANTIATE_SERIAL_CONTRACT(Linux, kLines);
