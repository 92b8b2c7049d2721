#pragma once
// CLI11's own words in --help (the headings "Options" and "Subcommands",
// "Usage", the help flag's description) in the language in use, as the rest
// of the help is. Called on the program's App before any option or
// subcommand is added, so that they all take its headings.
#include <CLI/CLI.hpp>

void TranslateHelpLabels(CLI::App& App);
