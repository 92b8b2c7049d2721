// kesmar-exchange-bench.exe: the exchange benchmark as a Windows program,
// on the Windows serial layer, run under Wine while kesmar-wine-ports serves
// the virtual dispenser paced on COM KESMAR_DISPENSER_COM and unpaced on COM
// KESMAR_FAST_DISPENSER_COM (scripts/bench-windows.sh does both).
//   kesmar-exchange-bench.exe [--runs N]
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "ExchangeBenchRuns.h"

namespace {

unsigned PortFromEnvironment(const char* Name) {
  const char* Value = std::getenv(Name);
  if (Value == nullptr) throw std::runtime_error(std::string(Name) + " is not set: run under kesmar-wine-ports");
  return static_cast<unsigned>(std::stoul(Value));
}

// The driver with the Windows serial service; the bytes of an exchange are
// the frame and the reply the driver holds, and the ACK each way.
class TWineExchangePort final : public TExchangePort {
 public:
  explicit TWineExchangePort(unsigned PortNumber) {
    FDriver.OnMessage = [this](int32_t, const std::string&) { FLastLine = TSteady::now(); };
    FDriver.FPortNumber = static_cast<uint8_t>(PortNumber);
    if (!FDriver.OpenPort()) throw std::runtime_error("COM" + std::to_string(PortNumber) + " did not open");
  }

  TDispenser& Driver() override { return FDriver; }
  void BeginRun() override { FLastLine = {}; }

  bool EndRun(TExchangeRun& Run) override {
    if (FLastLine == TSteady::time_point{}) return false;
    Run = {FLastLine, FDriver.FCommandLength + size_t{1}, size_t{1} + FDriver.FResponseLength};
    return true;
  }

 private:
  TDispenser FDriver;
  TSteady::time_point FLastLine{};
};

}  // namespace

int main(int argc, char* argv[]) {
  try {
    return RunExchangeBench(argc, argv, [](const TVirtualDispenserConfig& Config) {
      return std::make_unique<TWineExchangePort>(
          PortFromEnvironment(Config.Paced ? "KESMAR_DISPENSER_COM" : "KESMAR_FAST_DISPENSER_COM"));
    });
  } catch (const std::exception& Failure) {
    std::fprintf(stderr, "kesmar-exchange-bench: %s\n", Failure.what());
    return 1;
  }
}
