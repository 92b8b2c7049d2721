// kesmar-burn-in-bench: kesmar-cli burn-in on 1, 4, 16 and 32 virtual
// dispensers at 9600 baud at once. The dispensers run in this process, each
// on its own pseudo-terminal and COM number; kesmar-cli runs as a child. Per
// run it prints the exchange's median over the ports (and the slowest
// port's) against the floor a pseudo-terminal allows, and kesmar-cli's CPU
// time (user + system of the child) as a share of one core over its wall time.
//   kesmar-burn-in-bench [--cycles N]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "ComPortMap.h"
#include "ExchangeBenchRuns.h"
#include "Median.h"
#include "PortLink.h"
#include "Protocol.h"
#include "PtyDispenserHost.h"
#include "TemporaryConfigHome.h"

namespace {

constexpr unsigned kFirstPort = 101;
// A status exchange: the frame, the device's ACK, the reply, the host's ACK.
constexpr size_t kStatusBytes = Wire::kFrameOverhead + 1 + Wire::ReplyLength::Status + 1;

double CpuSeconds(const rusage& Usage) {
  return static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
         static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

void Run(unsigned Ports, int Cycles, const TVirtualDispenserConfig& Config) {
  TTemporaryConfigHome Home;
  ::setenv("XDG_STATE_HOME", (Home.Root() + "/state").c_str(), 1);
  std::vector<std::unique_ptr<TPtyDispenserHost>> Hosts;
  std::vector<std::unique_ptr<TPortLink>> Links;
  for (unsigned i = 0; i < Ports; ++i) {
    Hosts.push_back(std::make_unique<TPtyDispenserHost>(Config));
    Links.push_back(
        std::make_unique<TPortLink>(ComPortMapEntry(Home.PortsDirectory(), kFirstPort + i), Hosts.back()->SlavePath()));
  }
  const std::string List = std::to_string(kFirstPort) + "-" + std::to_string(kFirstPort + Ports - 1);
  rusage Before{}, After{};
  ::getrusage(RUSAGE_CHILDREN, &Before);
  const auto Start = TSteady::now();
  // A quiet line before each command, as the exchange benchmark gives each
  // run: the host's ACK of the previous one still takes a byte time.
  TChildProcess Cli(KESMAR_CLI, {"burn-in", "--com", List, "--cycles", std::to_string(Cycles), "--pause", "5", "--json",
                                 "--sequence", "status"});
  const std::string Summary = Cli.RemainingOutput();
  const std::optional<int> Status = Cli.Wait(std::chrono::minutes(10));
  const double Wall = std::chrono::duration<double>(TSteady::now() - Start).count();
  ::getrusage(RUSAGE_CHILDREN, &After);
  if (Status != 0) {
    std::fprintf(stderr, "kesmar-cli ended with %d: %s\n", Status.value_or(-1), Cli.ErrorOutput().c_str());
    std::exit(1);
  }
  std::vector<double> Medians;
  const nlohmann::json Parsed = nlohmann::json::parse(Summary);
  for (const nlohmann::json& Port : Parsed.at("ports"))
    Medians.push_back(Port.at("exchange_ms").at("median").get<double>());
  const double Floor = PtyFloorMs(kStatusBytes, Config);
  const double Slowest = *std::max_element(Medians.begin(), Medians.end());
  const double Cpu = CpuSeconds(After) - CpuSeconds(Before);
  std::printf("%5u %10.2f %7.3f %12.2f %7.3f %10.1f %9.2f %8.2f %%\n", Ports, Median(Medians), Median(Medians) / Floor,
              Slowest, Slowest / Floor, Wall, Cpu, 100.0 * Cpu / Wall);
}

}  // namespace

int main(int argc, char* argv[]) {
  int Cycles = 200;
  if (argc == 3 && std::strcmp(argv[1], "--cycles") == 0) {
    Cycles = std::atoi(argv[2]);
  } else if (argc != 1 || Cycles < 1) {
    std::fprintf(stderr, "usage: kesmar-burn-in-bench [--cycles N]\n");
    return 2;
  }
  const TVirtualDispenserConfig Config;
  std::printf("burn-in of \"status\" x %d with a 5 ms pause, paced at %u baud; pty floor %.2f ms (%zu bytes)\n", Cycles,
              Config.BaudRate, PtyFloorMs(kStatusBytes, Config), kStatusBytes);
  std::printf("%5s %10s %7s %12s %7s %10s %9s %10s\n", "ports", "median ms", "ratio", "slowest ms", "ratio", "wall s",
              "CPU s", "CPU/core");
  for (unsigned Ports : {1u, 4u, 16u, 32u}) Run(Ports, Cycles, Config);
  return 0;
}
