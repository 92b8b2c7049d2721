/*
 * Answers from the standard error descriptor, taking any terminal there as one that acts on
 * control sequences.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include "Terminal.h"

void PrepareTerminal() {}

bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool ErrorTakesControlSequences() { return ErrorIsTerminal(); }

bool ColourWanted() {
  const char* NoColour = std::getenv("NO_COLOR");
  return ErrorTakesControlSequences() && (NoColour == nullptr || *NoColour == '\0');
}

unsigned TerminalColumns() {
  winsize Size{};
  // The call fails when standard error is a pipe or a file, and the width is then 0.
  return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &Size) == 0 ? Size.ws_col : 0;
}
