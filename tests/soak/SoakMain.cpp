// kesmar-soak: the fault soak from the command line, for longer runs than
// the test suite's.
//   kesmar-soak [--seed N] [--commands N]
// Prints the seed, the faults made and the outcomes; exits 1 on a violation.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>

#include "FaultSoak.h"

int main(int argc, char* argv[]) {
  TSoakOptions Options;
  Options.Seed = std::random_device{}();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seed") == 0) {
      Options.Seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    } else if (std::strcmp(argv[i], "--commands") == 0) {
      Options.Commands = std::strtoull(argv[i + 1], nullptr, 10);
    } else {
      std::cerr << "usage: kesmar-soak [--seed N] [--commands N]\n";
      return 2;
    }
  }
  const TSoakReport Report = RunFaultSoak(Options);
  PrintSoakReport(Report, std::cout);
  return Report.ViolationCount == 0 ? 0 : 1;
}
