// kesmar-exchange-bench: how close a command comes to the speed of the wire,
// over a real pseudo-terminal against the virtual dispenser
// (ExchangeBenchRuns.h tells what it measures).
//   kesmar-exchange-bench [--runs N]
#include "BenchPort.h"
#include "ExchangeBenchRuns.h"

namespace {

// The driver and the virtual dispenser in this process; the bytes are
// counted on the wire, once the device has taken the host's ACK.
class TPtyExchangePort final : public TExchangePort {
 public:
  explicit TPtyExchangePort(const TVirtualDispenserConfig& Config) : FPort(Config) {}

  TDispenser& Driver() override { return FPort.Driver(); }

  void BeginRun() override {
    FWireBefore = FPort.Host().WireMark();
    FPort.TakeReports();
  }

  bool EndRun(TExchangeRun& Run) override {
    const std::vector<TStampedReport> Reports = FPort.TakeReports();
    if (Reports.empty() || !FPort.Host().WaitUntilIdle(std::chrono::seconds(2))) return false;
    const std::vector<TWireEvent> Wire = FPort.Host().Wire(FWireBefore);
    Run = {Reports.back().At, BytesSent(Wire, TDirection::HostToDevice).size(),
           BytesSent(Wire, TDirection::DeviceToHost).size()};
    return true;
  }

 private:
  TBenchPort FPort;
  uint64_t FWireBefore = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  return RunExchangeBench(
      argc, argv, [](const TVirtualDispenserConfig& Config) { return std::make_unique<TPtyExchangePort>(Config); });
}
