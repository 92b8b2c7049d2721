#pragma once
// kesmar-sim run as a program, its output read through pipes.
#include "ChildProcess.h"

class TSimProcess : public TChildProcess {
 public:
  explicit TSimProcess(const std::vector<std::string>& Arguments);
};
