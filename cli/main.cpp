// kesmar-cli: the dispenser from the command line. Named commands in order on
// one port, a burn-in of many dispensers at once, and port diagnostics.
#include <CLI/CLI.hpp>
#include <iostream>

#include "CommandWords.h"
#include "ExitStatus.h"
#include "Interrupt.h"
#include "ProgramName.h"
#include "RunCommands.h"
#include "UsageError.h"

namespace {

int UsageError(const std::string& Message) {
  std::cerr << kProgramName << ": " << Message << " (see --help)" << std::endl;
  return ExitStatus::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App App{"Runs Tovrin Kesmar dispenser commands on a serial port, as the console's buttons do.", kProgramName};
  App.set_version_flag("--version", kProgramVersion);
  App.footer(CommandWordsHelp() + "\n" + ExitStatusHelp() +
             "\nExample:\n  kesmar-cli --com 2 status test-upper \"dispense-upper 5\"\n");

  TCommandsPlan Commands;
  std::vector<std::string> Words;
  App.add_option("--com", Commands.Port, "the COM port number (1-255)")->check(CLI::Range(1, 255));
  App.add_flag("--keep-going", Commands.KeepGoing, "run the remaining commands after one that failed");
  App.add_flag("--json", Commands.Json, "JSON Lines: one object per log line and one per command");
  App.add_option("commands", Words, "the commands, in order (below)");

  try {
    App.parse(argc, argv);
    if (Words.empty()) throw TUsageError("no command given");
    if (Commands.Port == 0) throw TUsageError("--com N is needed: the port the dispenser is on");
    Commands.Commands = ParseCommandWords(Words);
  } catch (const CLI::Success& Done) {
    return App.exit(Done);
  } catch (const CLI::ParseError& Mistake) {
    return UsageError(Mistake.what());
  } catch (const TUsageError& Mistake) {
    return UsageError(Mistake.what());
  }
  InstallInterruptHandler(std::string(kProgramName) + ": interrupted again, ending at once\n");
  return RunCommands(Commands, std::cout, std::cerr);
}
