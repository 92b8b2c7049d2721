/*
 * Runs CLI11's parse and then the program's own check, and turns what either throws into an exit
 * status, with a mistake told on one line.
 */
#include "CommandLine.h"

#include "ControlsEscaped.h"
#include "Translate.h"
#include "UsageError.h"

std::optional<int> ReadCommandLine(CLI::App& App, const TValueOptions& Values, int argc, const char* const* argv,
                                   const std::function<void()>& Check, std::ostream& Out, std::ostream& Errors) {
  std::string Mistake;
  try {
    App.parse(argc, argv);
    if (Check) Check();
    return std::nullopt;
  } catch (const CLI::Success& Done) {
    // CLI11 derives Success from ParseError, so this handler must come first, or --help would be
    // told as a mistake.
    return App.exit(Done, Out, Errors);
  } catch (const CLI::ParseError& Wrong) {
    Mistake = Values.Reason(App, Wrong);
  } catch (const TUsageError& Wrong) {
    Mistake = Wrong.what();
  }
  // The reason quotes what was typed: one line, whatever it holds.
  Errors << ControlsEscaped(Tr("{1}: {2} (see --help)", {App.get_name(), Mistake})) << std::endl;
  return kUsageStatus;
}
