/*
 * Passes KESMAR_SIM and the caller's arguments on to the TChildProcess base.
 */
#include "SimProcess.h"

TSimProcess::TSimProcess(const std::vector<std::string>& Arguments) : TChildProcess(KESMAR_SIM, Arguments) {}
