#pragma once
// A mistake on the command line: the program says what is wrong and ends
// with the usage status, before any port is opened.
#include <stdexcept>

struct TUsageError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};
