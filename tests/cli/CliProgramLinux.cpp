// The Linux kesmar-cli of this build, on the COM port map that kesmar-sim
// keeps itself.
#include "CliProgram.h"

std::unique_ptr<TChildProcess> StartCliProgram(const std::vector<std::string>& Arguments) {
  return std::make_unique<TChildProcess>(KESMAR_CLI, Arguments);
}

void ReachPort(unsigned, const std::string&) {}
void LeavePort(unsigned) {}
std::string LinuxText(std::string Text) { return Text; }
std::string HostPath(const std::string& ProgramPath) { return ProgramPath; }
