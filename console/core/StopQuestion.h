#pragma once
// The question a window asks when the operator closes it while a command
// runs.
#include <string>

// "Stop waiting and close the window?", UTF-8, in the language in use.
std::string StopQuestionText();
