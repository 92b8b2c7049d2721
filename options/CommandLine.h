#pragma once
// Reading a program's command line: CLI11 reads the options, then the
// program checks what they say together. A mistake is told on one line,
// "<program>: <reason> (see --help)", and ends the program with the usage
// status before it does anything else.
#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <ostream>

#include "ValueOptions.h"

// The exit status of a mistake on the command line.
inline constexpr int kUsageStatus = 2;

// Reads argv into App's options, then calls Check, which throws TUsageError
// for a mistake CLI11 cannot see. Returns the status to end with after
// --help or --version (printed on Out) or after a mistake (told on Errors);
// nothing when the program is to go on.
std::optional<int> ReadCommandLine(CLI::App& App, const TValueOptions& Values, int argc, const char* const* argv,
                                   const std::function<void()>& Check, std::ostream& Out, std::ostream& Errors);
