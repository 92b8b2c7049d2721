// kesmar-sim-memory-bench: resident memory and CPU time of a real kesmar-sim
// process over long runs and floods. It runs unpaced Status exchanges through
// the driver and reads the simulator's resident memory (/proc VmRSS) after
// 1,000, 10,000, 100,000 ... of them; then floods its port with random bytes
// and reads its memory and CPU time before and after; then does the same to a
// simulator paced at 9600 baud; last, it floods a bare reader of a
// pseudo-terminal for the same time, so that the simulator's CPU time per
// byte can be set against what reading alone costs.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Dispenser.h"
#include "PortFlood.h"
#include "ProcessFigures.h"
#include "SimProcess.h"
#include "TemporaryConfigHome.h"

namespace {

constexpr unsigned kPort = 7;
constexpr double kMiB = 1024.0 * 1024.0;

struct TFloodFigures {
  double MiB;
  TProcessFigures Before, After;
};

[[noreturn]] void Fail(const std::string& What) {
  std::fprintf(stderr, "kesmar-sim-memory-bench: %s\n", What.c_str());
  std::exit(1);
}

// Starts kesmar-sim on kPort and returns the device it names.
std::string Start(std::optional<TSimProcess>& Sim, std::vector<std::string> Arguments) {
  Arguments.insert(Arguments.begin(), {"--com", std::to_string(kPort)});
  Sim.emplace(Arguments);
  const std::optional<std::string> Line = Sim->ReadLine(std::chrono::seconds(5));
  if (!Line || Line->rfind(' ') == std::string::npos) Fail("kesmar-sim did not start");
  return Line->substr(Line->rfind(' ') + 1);
}

TFloodFigures Flood(pid_t Pid, const std::string& Device, std::chrono::seconds Duration) {
  TFloodFigures Figures;
  Figures.Before = ReadProcessFigures(Pid);
  Figures.MiB = static_cast<double>(FloodDevice(Device, Duration)) / kMiB;
  Figures.After = ReadProcessFigures(Pid);
  return Figures;
}

void PrintFlood(const TFloodFigures& F, std::chrono::seconds Duration) {
  const double Cpu = F.After.CpuSeconds - F.Before.CpuSeconds;
  const double Wall = static_cast<double>(Duration.count());
  std::printf("  flood of %lld s, the flooder never reads: %.2f MiB taken\n", static_cast<long long>(Duration.count()),
              F.MiB);
  std::printf("  resident before %.1f MiB, after %.1f MiB; CPU %.2f s of %.0f s (%.1f %%)", F.Before.ResidentMiB,
              F.After.ResidentMiB, Cpu, Wall, 100 * Cpu / Wall);
  if (F.MiB > 1) std::printf(", %.4f s per MiB", Cpu / F.MiB);
  std::printf("\n");
}

void OpenPort(TDispenser& Driver) {
  Driver.FPortNumber = kPort;
  if (!Driver.OpenPort()) Fail("the virtual dispenser's port did not open");
}

// A new host a moment after the flooder has gone (a host that comes in the
// same instant may lose its first frame with the flood's leftovers): it
// should be answered at once.
void StatusAfterFlood() {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  TDispenser Driver;
  std::string Codes;
  Driver.OnMessage = [&Codes](int32_t Code, const std::string&) { Codes.append(" ").append(std::to_string(Code)); };
  OpenPort(Driver);
  const bool Answered = Driver.GetStatus();
  std::printf("  Status 100 ms after the flood: %s, codes%s\n", Answered ? "answered" : "failed", Codes.c_str());
}

double Unpaced(long Exchanges, std::chrono::seconds FloodTime) {
  std::optional<TSimProcess> Sim;
  const std::string Device = Start(Sim, {"--unpaced", "--ack-turnaround", "0", "--reply-turnaround", "0"});
  const pid_t Pid = Sim->Pid();
  std::printf("kesmar-sim --unpaced, no turnarounds (pid %d), Status exchanges through the driver:\n", Pid);
  std::printf("  %12s %14s %14s\n", "exchanges", "resident MiB", "exchanges/s");
  std::printf("  %12d %14.1f\n", 0, ReadProcessFigures(Pid).ResidentMiB);
  TDispenser Driver;
  OpenPort(Driver);
  long Done = 0;
  for (long Checkpoint = 1000; Done < Exchanges; Checkpoint *= 10) {
    const long From = Done;
    const long Until = std::min(Checkpoint, Exchanges);
    const auto Began = std::chrono::steady_clock::now();
    for (; Done < Until; ++Done)
      if (!Driver.GetStatus()) Fail("exchange " + std::to_string(Done) + " failed");
    const std::chrono::duration<double> Took = std::chrono::steady_clock::now() - Began;
    std::printf("  %12ld %14.1f %14.0f\n", Done, ReadProcessFigures(Pid).ResidentMiB,
                static_cast<double>(Until - From) / Took.count());
  }
  Driver.ClosePort();  // the flooder is a stray program that opens the port without taking it over
  const TFloodFigures Figures = Flood(Pid, Device, FloodTime);
  PrintFlood(Figures, FloodTime);
  Driver.ClosePort();
  StatusAfterFlood();
  return (Figures.After.CpuSeconds - Figures.Before.CpuSeconds) / Figures.MiB;
}

void Paced(std::chrono::seconds FloodTime) {
  std::optional<TSimProcess> Sim;
  const std::string Device = Start(Sim, {});
  std::printf("\nkesmar-sim paced at 9600 baud (pid %d):\n", Sim->Pid());
  PrintFlood(Flood(Sim->Pid(), Device, FloodTime), FloodTime);
  StatusAfterFlood();
}

// A child that only reads the master of a pseudo-terminal, flooded through
// its slave as the simulator was: the CPU time that reading alone costs.
double BareReader(std::chrono::seconds FloodTime) {
  const int Master = ::posix_openpt(O_RDWR | O_NOCTTY);
  char Slave[128];
  if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0 || ::ptsname_r(Master, Slave, sizeof Slave) != 0)
    Fail("no pseudo-terminal");
  const pid_t Child = ::fork();
  if (Child == 0) {
    static char Buffer[4096];  // the simulator reads in chunks of this size too
    while (::read(Master, Buffer, sizeof Buffer) > 0) {
    }
    ::_exit(0);  // the slave closed: EIO
  }
  // The child's own copy is the only reader; the flooder's close ends it.
  const int Holder = ::open(Slave, O_RDWR | O_NOCTTY);  // keeps the slave alive until the flood begins
  ::close(Master);
  const double MiB = static_cast<double>(FloodDevice(Slave, FloodTime)) / kMiB;
  ::close(Holder);
  rusage Usage{};
  int Status = 0;
  ::wait4(Child, &Status, 0, &Usage);
  const double Cpu = static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
                     static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
  std::printf("\na bare reader of a pseudo-terminal, flooded for %lld s: %.2f MiB taken, CPU %.2f s, %.4f s per MiB\n",
              static_cast<long long>(FloodTime.count()), MiB, Cpu, Cpu / MiB);
  return Cpu / MiB;
}

}  // namespace

int main(int argc, char* argv[]) {
  long Exchanges = 100000;
  long FloodSeconds = 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--exchanges") == 0)
      Exchanges = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--flood-seconds") == 0)
      FloodSeconds = std::atol(argv[i + 1]);
    else
      Exchanges = 0;
  }
  if (argc % 2 == 0 || Exchanges < 1 || FloodSeconds < 1) {
    std::fprintf(stderr, "usage: kesmar-sim-memory-bench [--exchanges N (100000)] [--flood-seconds S (30)]\n");
    return 2;
  }
  TTemporaryConfigHome Home;
  const std::chrono::seconds FloodTime(FloodSeconds);
  const double SimPerMiB = Unpaced(Exchanges, FloodTime);
  Paced(FloodTime);
  const double BarePerMiB = BareReader(FloodTime);
  std::printf("\nunpaced kesmar-sim's CPU time per MiB of flood against the bare reader's: %.2f\n",
              SimPerMiB / BarePerMiB);
  return 0;
}
