#pragma once
// CLI11's own words in --help (the headings "Options" and "Subcommands",
// "Usage", the help flag's description) in the language in use, as the rest
// of the help is. Called on the program's App and on each subcommand as
// soon as it is made, before its options are added, so that they all stand
// under the translated headings (CLI11 makes a subcommand's help flag before
// it hands the subcommand the heading of its options). The help's columns
// are counted as a terminal shows them (HelpFormatter.h).
#include <CLI/CLI.hpp>

void TranslateHelpLabels(CLI::App& App);
