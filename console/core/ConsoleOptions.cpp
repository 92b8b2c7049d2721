/*
 * Builds the help and version texts and picks the one the arguments ask for, if any; printing it
 * is left to the caller.
 */
#include "ConsoleOptions.h"

#include "KesmarVersion.h"

std::string ConsoleHelp(const TWindowLibraryHelp& Library) {
  // {1} and {2} are filled from the list in order: with kWin32WindowHelp nothing follows the usage
  // line's bracket, and {2} becomes README.txt.
  return Tr("Usage: kesmar-console [--help | --version]{1}\n"
            "The test console of the Tovrin Kesmar banknote dispenser: type the COM port\n"
            "number, press Init, then run the dispenser's commands from the buttons.\n"
            "Every step is logged in the window. See {2}.\n"
            "\n"
            "  --help     print this help and exit\n"
            "  --version  print the version and exit\n",
            {Tr(Library.Options), Library.Manual}) +
         Tr(Library.Notes);
}

std::string ConsoleVersion() { return "kesmar-console " KESMAR_VERSION "\n"; }

std::optional<std::string> OptionAnswer(const std::vector<std::string>& Arguments, const TWindowLibraryHelp& Library) {
  for (const std::string& Argument : Arguments) {
    if (Argument == "--help" || Argument == "-h") return ConsoleHelp(Library);
    if (Argument == "--version") return ConsoleVersion();
  }
  // Arguments not known here are passed over without an error, which leaves room for Qt's own.
  return std::nullopt;
}
