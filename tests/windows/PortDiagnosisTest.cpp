// Port diagnosis on Windows, under Wine: a port that is there and opens, and
// one that the machine does not have.
#include <gtest/gtest.h>

#include "PortDiagnosis.h"
#include "WindowsTestPorts.h"

namespace {

// DescribePort asks the system's device names, which do not hold the COM
// links Wine makes while it runs; only the open is checked here.
TEST(PortDiagnosis, ServedPortOpens) {
  const unsigned Port = DispenserPort();
  const TPortDiagnosis Diagnosed = DiagnosePort(Port);
  EXPECT_EQ(Diagnosed.Path, "\\\\.\\COM" + std::to_string(Port));
  EXPECT_EQ(Diagnosed.Problem, TPortProblem::None) << Diagnosed.Reason;
  EXPECT_TRUE(Diagnosed.Reason.empty());
}

TEST(PortDiagnosis, MissingPortIsNamedWithTheRemedy) {
  for (const auto& Diagnosis : {DescribePort(201), DiagnosePort(201)}) {
    EXPECT_EQ(Diagnosis.Problem, TPortProblem::NoSuchDevice);
    EXPECT_TRUE(Diagnosis.Device.empty());
    EXPECT_NE(Diagnosis.Error, 0);
    EXPECT_EQ(Diagnosis.Reason,
              "COM201 does not exist on this machine; plug the adapter in and look up its number in Device Manager");
  }
}

}  // namespace
