// kesmar-exchange-bench: how close a command comes to the speed of the wire.
// Over a real pseudo-terminal against the virtual dispenser paced at 9600
// baud, each of the seven commands runs many times; per command it prints
// the median time from the call to its last log line and its ratio to the
// wire floor: every byte of the exchange (frame, ACK, reply, the host's ACK,
// as counted on the wire) at 10 bits per byte, plus the dispenser's two
// turnarounds. Then the same with an unpaced dispenser that answers at once:
// what is left is the driver's and the serial layer's own time.
//   kesmar-exchange-bench [--runs N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "BenchCommands.h"
#include "BenchPort.h"

namespace {

using std::chrono::duration;
using TMilliseconds = duration<double, std::milli>;

struct TSample {
  double Milliseconds;
  size_t HostBytes;
  size_t DeviceBytes;
};

// Runs the command once and measures it; exits when it fails, since a
// figure from a failed exchange would mean nothing.
TSample RunOnce(TBenchPort& Port, const TBenchCommand& Command, std::chrono::milliseconds QuietLine) {
  std::this_thread::sleep_for(QuietLine);
  const uint64_t WireBefore = Port.Host().WireMark();
  Port.TakeReports();
  const TSteady::time_point Called = TSteady::now();
  if (!Command.Run(Port.Driver())) {
    std::fprintf(stderr, "%s failed\n", Command.Name);
    std::exit(1);
  }
  const TSteady::time_point LastLine = Port.TakeReports().back().At;
  // The device has taken the host's ACK; nothing of this exchange is left.
  if (!Port.Host().WaitUntilIdle(std::chrono::seconds(2))) std::exit(1);
  const std::vector<TWireEvent> Wire = Port.Host().Wire(WireBefore);
  return {TMilliseconds(LastLine - Called).count(), BytesSent(Wire, TDirection::HostToDevice).size(),
          BytesSent(Wire, TDirection::DeviceToHost).size()};
}

std::vector<TSample> Measure(TBenchPort& Port, const TBenchCommand& Command, int Runs,
                            std::chrono::milliseconds QuietLine = std::chrono::milliseconds(0)) {
  std::vector<TSample> Samples;
  for (int i = 0; i < Runs; ++i) Samples.push_back(RunOnce(Port, Command, QuietLine));
  return Samples;
}

double MedianTime(const std::vector<TSample>& Samples) {
  std::vector<double> Times;
  for (const TSample& Sample : Samples) Times.push_back(Sample.Milliseconds);
  return Median(Times);
}

void Paced(int Runs) {
  const TVirtualDispenserConfig Config;
  const double ByteMs = 10'000.0 / Config.BaudRate;
  const double TurnaroundMs = TMilliseconds(Config.AckTurnaround + Config.ReplyTurnaround).count();
  TBenchPort Port(Config);
  std::printf("Paced at %u baud, turnarounds %.0f ms (ACK) + %.0f ms (reply), %d runs per command\n", Config.BaudRate,
              TMilliseconds(Config.AckTurnaround).count(), TMilliseconds(Config.ReplyTurnaround).count(), Runs);
  std::printf("%-24s %6s %10s %10s %7s %12s %7s\n", "command", "bytes", "median ms", "floor ms", "ratio",
              "device ms", "ratio");
  for (const TBenchCommand& Command : kBenchCommands) {
    // The host's ACK that ended the previous run still takes a byte time on
    // the paced line: each run starts on a quiet line, as an operator's next
    // click would.
    const std::vector<TSample> Samples = Measure(Port, Command, Runs, std::chrono::milliseconds(5));
    const double MedianMs = MedianTime(Samples);
    const size_t Bytes = Samples.front().HostBytes + Samples.front().DeviceBytes;
    const double FloorMs = static_cast<double>(Bytes) * ByteMs + TurnaroundMs;
    // Over a pseudo-terminal two byte times of the floor cannot be spent: the
    // virtual dispenser writes each of its bytes at the moment it starts on
    // the wire (the last reply byte's own time is not waited for), and the
    // host's ACK goes into the pseudo-terminal at once. The rest it paces.
    const double DeviceMs = static_cast<double>(Bytes - 2) * ByteMs + TurnaroundMs;
    std::printf("%-24s %6zu %10.2f %10.2f %7.3f %12.2f %7.3f\n", Command.Name, Bytes, MedianMs, FloorMs,
                MedianMs / FloorMs, DeviceMs, MedianMs / DeviceMs);
  }
}

void Unpaced(int Runs) {
  TVirtualDispenserConfig Config;
  Config.Paced = false;
  Config.AckTurnaround = Config.ReplyTurnaround = TWireTime(0);
  TBenchPort Port(Config);
  std::printf("\nUnpaced, no turnaround, %d runs per command: the driver's and serial layer's own time\n", Runs);
  std::vector<double> All;
  for (const TBenchCommand& Command : kBenchCommands) {
    const std::vector<TSample> Samples = Measure(Port, Command, Runs);
    for (const TSample& Sample : Samples) All.push_back(Sample.Milliseconds * 1000);
    std::printf("%-24s median %8.1f us\n", Command.Name, MedianTime(Samples) * 1000);
  }
  std::printf("%-24s median %8.1f us\n", "all commands", Median(All));
}

}  // namespace

int main(int argc, char* argv[]) {
  int Runs = 40;
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) {
    Runs = std::atoi(argv[2]);
  } else if (argc != 1 || Runs < 1) {
    std::fprintf(stderr, "usage: kesmar-exchange-bench [--runs N]\n");
    return 2;
  }
  Paced(Runs);
  Unpaced(Runs * 5);
  return 0;
}
