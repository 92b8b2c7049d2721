#pragma once
// How the status line's step of the reply wait begins in the language in
// use ("waiting for the reply, attempt "), for window tests that wait for it.
#include <string>

#include "Translate.h"

inline std::string ReplyWaitText() {
  const std::string Step = Tr("waiting for the reply, attempt {1} of {2}, {3} s left");
  return Step.substr(0, Step.find('{'));
}
