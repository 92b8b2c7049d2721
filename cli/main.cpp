// kesmar-cli: the dispenser from the command line. Named commands in order on
// one port, a burn-in of many dispensers at once, and port diagnostics.
#include <CLI/CLI.hpp>
#include <iostream>

#include "BurnIn.h"
#include "CommandLine.h"
#include "CommandWords.h"
#include "ExitStatus.h"
#include "HelpLabels.h"
#include "Interrupt.h"
#include "Language.h"
#include "PortsReport.h"
#include "ProgramName.h"
#include "RunCommands.h"
#include "Terminal.h"
#include "Translate.h"
#include "UsageError.h"
#include "ValueOptions.h"

// Declares the program's options and two subcommands, has the command line read into the locals
// below, and hands the filled plan to one runner, whose result is the exit status. CLI11 writes to
// these locals by reference, so they have to stay alive until the read is done.
int main(int argc, char** argv) {
  // Comes first because Tr is called while the options are being declared.
  UseUserLanguage();
  PrepareTerminal();
  CLI::App App{Tr("Runs Tovrin Kesmar dispenser commands on a serial port, as the console's buttons do."),
               kProgramName};
  TranslateHelpLabels(App);
  App.set_version_flag("--version", kProgramVersion, Tr("Display program version information and exit"));
  App.footer(CommandWordsHelp() + "\n" + ExitStatusHelp() + "\n" + OutcomesHelp() + Tr("\nExample:\n") +
             "  kesmar-cli --com 2 status test-upper \"dispense-upper 5\"\n");

  // Holds plain pointers to App, its subcommands and their options, so it is good only as long as
  // they are.
  TValueOptions Values;
  TCommandsPlan Commands;
  std::vector<std::string> Words;
  // Not marked as required, since the subcommands do without it. Check takes 0 for a port not
  // given, and the range from 1 keeps a typed 0 from passing for that.
  Values.Number(App, "--com", Commands.Port, Tr("the COM port number (1-255)"), 1, 255,
                TrLater("the number of the COM port the dispenser is on"));
  App.add_flag("--keep-going", Commands.KeepGoing, Tr("run the remaining commands after one that failed"));
  App.add_flag("--json", Commands.Json, Tr("JSON Lines: one object per log line and one per command"));
  App.add_option("commands", Words, Tr("the commands, in order (below)"))->type_name(Tr("COMMAND"));

  TBurnInPlan BurnIn;
  std::string BurnInPorts, Sequence, Duration;
  uint64_t Cycles = 0;
  // The help texts below state these two defaults in words, so a change here needs one there.
  unsigned PauseMs = 0, ProgressSeconds = 10;
  CLI::App* BurnInCommand = App.add_subcommand(
      "burn-in",
      Tr("Run a sequence over and over on several ports at once, each port on its own thread, then summarise."));
  TranslateHelpLabels(*BurnInCommand);
  // The subcommand's own --com, separate from the program's: a list kept as text until Check
  // passes it to ParsePortList.
  Values
      .Text(*BurnInCommand, "--com", BurnInPorts, Tr("the COM ports, e.g. 2,3,5-8"), Tr("LIST"),
            TrLater("the COM ports, e.g. 2,3,5-8"))
      ->required();
  Values
      .Text(*BurnInCommand, "--sequence", Sequence,
            Tr("the commands of one cycle, e.g. \"status, test-upper, dispense-both 1 1\""), Tr("SEQUENCE"),
            TrLater("the commands of one cycle"))
      ->required();
  CLI::Option* CyclesOption =
      Values.Number(*BurnInCommand, "--cycles", Cycles, Tr("run the sequence N times on each port (1-1000000000)"), 1,
                    1000000000, TrLater("the number of cycles"));
  // CLI11 refuses a command line that has both limits, so Check passes on one of them at most.
  CLI::Option* DurationOption = Values
                                    .Text(*BurnInCommand, "--duration", Duration,
                                          Tr("or run it for this long: 90s, 45m, 2h, 1h30m (up to a year)"), Tr("TIME"),
                                          TrLater("a time such as 90s, 45m, 2h or 1h30m"))
                                    ->excludes(CyclesOption);
  // Replaces the N that Number has set. TValueOptions looks the type name up only when a parse
  // error is explained, so a value left out is still recognised under the new name.
  Values
      .Number(*BurnInCommand, "--pause", PauseMs,
              Tr("wait MS milliseconds between two commands on a port (0-3600000, default 0)"), 0, 3600000,
              TrLater("the milliseconds to wait between two commands"))
      ->type_name(Tr("MS"));
  Values
      .Number(
          *BurnInCommand, "--progress-every", ProgressSeconds,
          Tr("when standard error is not a terminal, a progress line per port every S seconds (1-86400, default 10)"),
          1, 86400, TrLater("the seconds between two progress lines"))
      ->type_name(Tr("S"));
  BurnInCommand->add_flag("--json", BurnIn.Json, Tr("the summary as one JSON object"));
  BurnInCommand->footer(
      Tr("With neither --cycles nor --duration it runs until Ctrl+C. Ctrl+C ends every port at once,\n"
         "cutting short the exchanges that run, and prints the summary; a second Ctrl+C ends at once\n"
         "with the summary so far. A port without its device looks for it again every second.\n\n") +
      OutcomesHelp());

  // 0 stands for no --check, as the accepted numbers start at 1; ports then prints the list.
  unsigned CheckNumber = 0;
  bool PortsJson = false;
  CLI::App* PortsCommand = App.add_subcommand("ports", Tr(kPortsSummary));
  TranslateHelpLabels(*PortsCommand);
  PortsCommand->add_flag("--json", PortsJson, Tr("the list as one JSON object"));
  Values.Number(*PortsCommand, "--check", CheckNumber,
                Tr("open port N (1-255) as the driver would and say why it cannot"), 1, 255,
                TrLater("the number of the COM port to check"));

  // Turns the texts that were read into the chosen plan and throws TUsageError for what the option
  // declarations cannot rule out. It looks at parsed() and at the locals by reference, so it makes
  // sense only once CLI11 has filled them. The ports branch is empty because its options need no
  // further reading.
  const auto Check = [&] {
    if (PortsCommand->parsed()) {
    } else if (BurnInCommand->parsed()) {
      BurnIn.Ports = ParsePortList(BurnInPorts);
      // The whole cycle is one text and goes in as a single word; taking it apart is left to
      // ParseCommandWords.
      BurnIn.Sequence = ParseCommandWords({Sequence});
      // Being required only means that the option was given; its text may still hold no command.
      if (BurnIn.Sequence.empty()) throw TUsageError(Tr("--sequence names no command"));
      if (Cycles > 0) BurnIn.Cycles = Cycles;
      // Goes by the option's count and not by its text, so whatever was typed reaches
      // ParseDuration. Without the option the plan keeps its own default.
      if (DurationOption->count() > 0) BurnIn.Duration = ParseDuration(Duration);
      BurnIn.Pause = std::chrono::milliseconds(PauseMs);
      BurnIn.ProgressEvery = std::chrono::seconds(ProgressSeconds);
    } else {
      if (Words.empty()) throw TUsageError(Tr("no command given"));
      // A mistyped subcommand ("port") is told as such, before the missing --com.
      Commands.Commands = ParseCommandWords(Words, {BurnInCommand->get_name(), PortsCommand->get_name()});
      if (Commands.Port == 0) throw TUsageError(Tr("--com N is needed: the port the dispenser is on"));
    }
  };
  // Tests whether there is a status, not its value: a status of 0 ends the program here too, and
  // only an empty result goes on to a runner.
  if (const std::optional<int> Status = ReadCommandLine(App, Values, argc, argv, Check, std::cout, std::cerr))
    return *Status;
  // In place before any runner starts, with the message already translated and filled in.
  InstallInterruptHandler(Tr("{1}: interrupted again, ending at once\n", {kProgramName}));
  // The program's --json, written before the subcommand, asks the same.
  if (PortsCommand->parsed())
    return CheckNumber ? CheckPort(CheckNumber, std::cout) : PrintPorts(std::cout, PortsJson || Commands.Json);
  BurnIn.Json = BurnIn.Json || Commands.Json;
  if (BurnInCommand->parsed()) return RunBurnIn(BurnIn, std::cout, std::cerr);
  // Reached when no subcommand was named, the case in which Check has filled Commands and made
  // sure of a port and some words.
  return RunCommands(Commands, std::cout, std::cerr);
}
