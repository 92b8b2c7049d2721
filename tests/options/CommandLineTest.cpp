// A mistake on a command line is told on one line and ends with the usage
// status, whatever the typed text holds.
#include <gtest/gtest.h>

#include <sstream>

#include "CommandLine.h"

namespace {

TEST(CommandLine, AMistakeIsOneLineWithTheTypedControlsEscaped) {
  CLI::App App{"test", "kesmar-test"};
  TValueOptions Values;
  unsigned Com = 0;
  Values.Number(App, "--com", Com, "the port", 1, 255, "a port number");
  const char* const Arguments[] = {"kesmar-test", "--com", "\033[2J\n7"};
  std::ostringstream Out, Errors;
  EXPECT_EQ(ReadCommandLine(App, Values, 3, Arguments, {}, Out, Errors), kUsageStatus);
  const std::string Said = Errors.str();
  EXPECT_EQ(Said.find('\033'), std::string::npos) << Said;
  EXPECT_NE(Said.find("\\x1B[2J\\n7"), std::string::npos) << Said;
  EXPECT_EQ(Said.find('\n'), Said.size() - 1) << Said;
  EXPECT_TRUE(Said.starts_with("kesmar-test: ")) << Said;
}

}  // namespace
