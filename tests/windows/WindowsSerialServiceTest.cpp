// The Windows serial service's own rules, beside the serial contract that
// every service keeps (NullModemContractLine.cpp): which names open a port.
#include <gtest/gtest.h>

#include "WindowsSerialService.h"
#include "WindowsTestPorts.h"

namespace {

// Holding the port alone is the port driver's work on Windows (CreateFileW
// with no sharing); Wine does not hold a device for one opener, so that is
// not checked here.

TEST(WindowsSerialService, RefusesNamesThatAreNoPortAndPortsThatAreNotThere) {
  TWindowsSerialService Service;
  const struct {
    const char* Why;
    std::string DeviceName;
  } kRefused[] = {
      {"no such port", "Com201:"},
      {"port number 0", "Com0:"},
      {"port number above 255", "Com256:"},
      {"no colon", "Com" + std::to_string(PortUnderTest())},
      {"leading zero", "Com0" + std::to_string(PortUnderTest()) + ":"},
  };
  for (const auto& Case : kRefused) {
    SCOPED_TRACE(Case.Why);
    EXPECT_EQ(Service.Open(Case.DeviceName), TSerialService::kInvalidHandle);
  }
}

}  // namespace
