#pragma once
// Why a port would not open, in one sentence for standard error and the
// journal, from the port diagnosis.
#include <string>

std::string WhyPortWillNotOpen(unsigned Port);
