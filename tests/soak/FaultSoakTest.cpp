// The fault soak in the suite: 10,000 commands in virtual time, every device
// fault mixed in, checked by the host model after each one. The seed is
// fixed so that a failure repeats; KESMAR_SOAK_SEED picks another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "FaultSoak.h"

namespace {

TEST(FaultSoak, TenThousandCommandsKeepTheProtocol) {
  TSoakOptions Options;
  if (const char* Seed = std::getenv("KESMAR_SOAK_SEED"))
    Options.Seed = static_cast<uint32_t>(std::strtoul(Seed, nullptr, 10));
  const TSoakReport Report = RunFaultSoak(Options);
  PrintSoakReport(Report, std::cout);

  EXPECT_EQ(Report.ViolationCount, 0u);
  EXPECT_EQ(Report.Commands, 10'000u);
  // The run is only a soak if every fault was armed and each way an exchange
  // can end came up.
  for (size_t Kind = 0; Kind < kFaultKinds; ++Kind)
    EXPECT_GT(Report.FaultsArmed[Kind], 0u) << SoakFaultName(static_cast<TFaultKind>(Kind));
  for (size_t End = 0; End < Report.Ends.size(); ++End)
    EXPECT_GT(Report.Ends[End], 0u) << ExchangeEndName(static_cast<TExchangeEnd>(End));
}

}  // namespace
