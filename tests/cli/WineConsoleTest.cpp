// kesmar-cli.exe in a Wine console, as Wine makes one for a program started
// from a terminal: the console accepts the mode for control sequences but
// does not act on them (Wine's window would show them as text), so the
// burn-in's progress comes as plain lines, with none of its sequences.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CliFixture.h"

namespace {

using namespace std::chrono_literals;

TEST_F(CliTest, BurnInInAWineConsoleWritesPlainProgressLines) {
  constexpr unsigned kPort = 44;
  StartSim(kPort);
  // script(1) gives the program a terminal for all three streams and copies
  // what the console shows on it.
  const std::string Command = std::string(KESMAR_WINE_RUN) + " " + std::getenv("KESMAR_CLI_EXE") + " burn-in --com " +
                              std::to_string(kPort) + " --sequence status --cycles 3";
  TChildProcess Console("/usr/bin/script", {"-qec", Command, "/dev/null"});
  ASSERT_EQ(Console.Wait(60s), std::optional<int>(0)) << Console.RemainingOutput();
  const std::string Shown = Console.RemainingOutput();
  EXPECT_NE(Shown.find("COM44  cycle 3/3"), std::string::npos) << Shown;
  // The redraw wipes each line before it writes it again.
  EXPECT_EQ(Shown.find("\033[2K"), std::string::npos) << Shown;
}

}  // namespace
