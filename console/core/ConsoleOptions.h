#pragma once
// The options every kesmar-console understands, whatever window it shows:
// --help (or -h) and --version print their text and end the program.
#include <optional>
#include <string>
#include <vector>

#include "Translate.h"

// What the help says of the window library the program is built on.
struct TWindowLibraryHelp {
  const char* Options;  // after the program's own options in the usage line
  const char* Manual;   // where the operator reads more
  const char* Notes;    // whole lines after the option list
};

inline constexpr TWindowLibraryHelp kQtWindowHelp{TrLater(" [Qt options]"), "kesmar-console(1)",
                                                  TrLater("\nQt's own options apply, e.g. -platform offscreen.\n")};
inline constexpr TWindowLibraryHelp kWin32WindowHelp{"", "README.txt", ""};

std::string ConsoleHelp(const TWindowLibraryHelp& Library);
// "kesmar-console <version>" and a line end.
std::string ConsoleVersion();

// The text to print instead of showing the window when Arguments (without
// the program's name) ask for the help or the version; the first such
// option wins. Nullopt when they ask for neither.
std::optional<std::string> OptionAnswer(const std::vector<std::string>& Arguments, const TWindowLibraryHelp& Library);
