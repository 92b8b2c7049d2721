// kesmar-wait-bench: what waiting on a silent device costs. The process's
// CPU time (user + system, getrusage, the virtual dispenser's thread
// included) as a fraction of the wall time while the driver waits:
//   - five raw reads of a silent line, 400 ms each: the read the reply
//     attempts after an ACK are made of;
//   - a reply with a bad block check that the device never repeats: the
//     host's NAK, then two reply attempts of 2 s each on a silent line;
//   - with --after-ack, a device that ACKs and never replies: three reply
//     attempts of 61 s (three minutes in all).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "BenchPort.h"

namespace {

using TMilliseconds = std::chrono::duration<double, std::milli>;

double CpuMilliseconds() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  auto Ms = [](const timeval& Time) {
    return static_cast<double>(Time.tv_sec) * 1000 + static_cast<double>(Time.tv_usec) / 1000;
  };
  return Ms(Usage.ru_utime) + Ms(Usage.ru_stime);
}

void Measure(const char* What, const std::function<void()>& Wait) {
  const double CpuBefore = CpuMilliseconds();
  const TSteady::time_point Began = TSteady::now();
  Wait();
  const double WallMs = TMilliseconds(TSteady::now() - Began).count();
  const double CpuMs = CpuMilliseconds() - CpuBefore;
  std::printf("%-58s wall %9.1f ms  CPU %6.2f ms  %6.3f %%\n", What, WallMs, CpuMs, 100 * CpuMs / WallMs);
}

// The codes of the reports, to show that the exchange waited as described.
std::string Codes(const std::vector<TStampedReport>& Reports) {
  std::string Text;
  for (const TStampedReport& Report : Reports) Text.append(" ").append(std::to_string(Report.Code));
  return Text;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool AfterAck = argc == 2 && std::strcmp(argv[1], "--after-ack") == 0;
  if (argc > 2 || (argc == 2 && !AfterAck)) {
    std::fprintf(stderr, "usage: kesmar-wait-bench [--after-ack]\n");
    return 2;
  }
  TVirtualDispenserConfig Config;
  Config.MaxReplySends = 1;  // a NAK'd reply is not sent again
  TBenchPort Port(Config);

  Measure("silent line: 5 reads of 400 ms", [&Port] {
    for (int i = 0; i < 5; ++i) Port.Driver().ReadPort();
  });
  Port.TakeReports();

  Port.Host().Inject(TFault::BadBlockChecks(1));
  Measure("after a NAK: GetStatus, bad reply, two 2 s attempts", [&Port] { Port.Driver().GetStatus(); });
  std::printf("  log codes:%s\n", Codes(Port.TakeReports()).c_str());

  if (AfterAck) {
    Port.Host().Inject(TFault::SilentAfterAcks(1));
    Measure("after an ACK: GetStatus, three 61 s attempts", [&Port] { Port.Driver().GetStatus(); });
    std::printf("  log codes:%s\n", Codes(Port.TakeReports()).c_str());
  }
  return 0;
}
