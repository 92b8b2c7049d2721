/*
 * Times each command on a driver and prints two tables: one sets paced medians against computed
 * floors, the other shows what remains when the line costs nothing. Both make one port for all
 * their commands and go through Measure to RunOnce, which needs BeginRun, the command and EndRun
 * in that order. One failed exchange ends the program.
 */
#include "ExchangeBenchRuns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchCommands.h"
#include "Median.h"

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
TSample RunOnce(TExchangePort& Port, const TBenchCommand& Command, std::chrono::milliseconds QuietLine) {
  std::this_thread::sleep_for(QuietLine);
  Port.BeginRun();
  // Taken after the quiet wait and BeginRun, so neither counts towards the figure.
  const TSteady::time_point Called = TSteady::now();
  TExchangeRun Run;
  // EndRun is asked only when the command succeeded; Run is filled only if it returns true.
  if (!Command.Run(Port.Driver()) || !Port.EndRun(Run)) {
    std::fprintf(stderr, "%s failed\n", Command.Name);
    std::exit(1);
  }
  // The time ends at the last report's own stamp, so whatever EndRun waits for is left out.
  return {TMilliseconds(Run.LastLine - Called).count(), Run.HostBytes, Run.DeviceBytes};
}

std::vector<TSample> Measure(TExchangePort& Port, const TBenchCommand& Command, int Runs,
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

void Paced(const TExchangePortFactory& MakePort, int Runs) {
  const TVirtualDispenserConfig Config;
  // Ten bit times per byte, in milliseconds: at 9600 baud 10,000 / 9600 is about 1.04 ms.
  const double ByteMs = 10'000.0 / Config.BaudRate;
  const double TurnaroundMs = TMilliseconds(Config.AckTurnaround + Config.ReplyTurnaround).count();
  const std::unique_ptr<TExchangePort> Port = MakePort(Config);
  std::printf("Paced at %u baud, turnarounds %.0f ms (ACK) + %.0f ms (reply), %d runs per command\n", Config.BaudRate,
              TMilliseconds(Config.AckTurnaround).count(), TMilliseconds(Config.ReplyTurnaround).count(), Runs);
  std::printf("%-24s %6s %10s %10s %7s %12s %7s\n", "command", "bytes", "median ms", "floor ms", "ratio", "device ms",
              "ratio");
  for (const TBenchCommand& Command : kBenchCommands) {
    // The host's ACK that ended the previous run still takes a byte time on
    // the paced line: each run starts on a quiet line, as an operator's next
    // click would.
    const std::vector<TSample> Samples = Measure(*Port, Command, Runs, std::chrono::milliseconds(5));
    const double MedianMs = MedianTime(Samples);
    // The first run's byte count stands for all of them in both floors; front() is valid because
    // RunExchangeBench refuses fewer than one run.
    const size_t Bytes = Samples.front().HostBytes + Samples.front().DeviceBytes;
    const double FloorMs = static_cast<double>(Bytes) * ByteMs + TurnaroundMs;
    const double DeviceMs = PtyFloorMs(Bytes, Config);
    std::printf("%-24s %6zu %10.2f %10.2f %7.3f %12.2f %7.3f\n", Command.Name, Bytes, MedianMs, FloorMs,
                MedianMs / FloorMs, DeviceMs, MedianMs / DeviceMs);
  }
}

void Unpaced(const TExchangePortFactory& MakePort, int Runs) {
  TVirtualDispenserConfig Config;
  Config.Paced = false;
  Config.AckTurnaround = Config.ReplyTurnaround = TWireTime(0);
  const std::unique_ptr<TExchangePort> Port = MakePort(Config);
  std::printf("\nUnpaced, no turnaround, %d runs per command: the driver's and serial layer's own time\n", Runs);
  std::vector<double> All;
  for (const TBenchCommand& Command : kBenchCommands) {
    const std::vector<TSample> Samples = Measure(*Port, Command, Runs);
    // Kept in microseconds and pooled, so the last row is the median of all samples, not a median
    // of the medians.
    for (const TSample& Sample : Samples) All.push_back(Sample.Milliseconds * 1000);
    std::printf("%-24s median %8.1f us\n", Command.Name, MedianTime(Samples) * 1000);
  }
  std::printf("%-24s median %8.1f us\n", "all commands", Median(All));
}

}  // namespace

int RunExchangeBench(int argc, char* argv[], const TExchangePortFactory& MakePort) {
  int Runs = 40;
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) {
    // atoi gives 0 for text that is no number, which then ends in the usage message below.
    Runs = std::atoi(argv[2]);
  } else if (argc != 1) {
    Runs = 0;
  }
  if (Runs < 1) {
    std::fprintf(stderr, "usage: kesmar-exchange-bench [--runs N]\n");
    return 2;
  }
  Paced(MakePort, Runs);
  // Five times the runs of the paced table: 200 per command for the default 40.
  Unpaced(MakePort, Runs * 5);
  return 0;
}

double PtyFloorMs(size_t Bytes, const TVirtualDispenserConfig& Config) {
  const double ByteMs = 10'000.0 / Config.BaudRate;
  const double TurnaroundMs =
      std::chrono::duration<double, std::milli>(Config.AckTurnaround + Config.ReplyTurnaround).count();
  // Bytes must be at least 2, since the subtraction is unsigned. For 20 bytes at 9600 baud, 18
  // count: 18.75 ms plus the turnarounds.
  return static_cast<double>(Bytes - 2) * ByteMs + TurnaroundMs;
}
