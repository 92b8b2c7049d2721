#include <unistd.h>

#include <cstdlib>

#include "Terminal.h"

bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool ColourWanted() {
  const char* NoColour = std::getenv("NO_COLOR");
  return ErrorIsTerminal() && (NoColour == nullptr || *NoColour == '\0');
}
