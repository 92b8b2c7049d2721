// The serial contract on the Windows serial service under Wine: the port
// under test and the far end of the port host's null-modem pair, which the
// test plays with plain Windows calls.
#include <stdexcept>

#include "RealTimeLine.h"
#include "WindowsSerialService.h"
#include "WindowsTestPorts.h"

namespace {

class TFarEndPeer final : public TPeerEnd {
 public:
  TFarEndPeer() {
    if (!FFar.IsOpen()) throw std::runtime_error("the null-modem pair's far end cannot be opened");
  }
  void Send(const std::vector<uint8_t>& Bytes) override { FFar.Send(Bytes); }
  std::vector<uint8_t> Receive(std::size_t Count, milliseconds Timeout) override {
    return FFar.Receive(Count, Timeout);
  }

 private:
  TFarEnd FFar{FarEndPort()};
};

class TNullModemLine final : public TRealTimeLine {
 public:
  TNullModemLine() : TRealTimeLine(std::make_unique<TFarEndPeer>()) {}

  TSerialService& Service() override { return FService; }
  std::string PortName() const override { return "Com" + std::to_string(PortUnderTest()) + ":"; }
  // Wine holds no port for one opener, and reports DTR and RTS on whatever
  // was set, as a pseudo-terminal has none; the port host keeps both ends
  // of the cable open, so the far end never hangs up on the port; and a
  // write that filled the cable would leave the port host's relay holding
  // what is left of it for the cases after.
  std::set<TCapability> Capabilities() const override { return {}; }
  // Wine's read time-outs come a few milliseconds either side.
  TTolerance Tolerance() const override { return {milliseconds(10), milliseconds(250)}; }
  std::vector<THandle> ForeignHandles() override { return {THandle{12345}}; }

 private:
  TWindowsSerialService FService;
};

const std::vector<TContractLineMaker> kLines{
    {"WineNullModem", [] { return std::make_unique<TNullModemLine>(); }},
};

}  // namespace

INSTANTIATE_SERIAL_CONTRACT(Windows, kLines);
