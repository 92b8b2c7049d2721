/*
 * Reads a process's memory from its status file and its CPU time from its stat file, both as text,
 * and throws if either cannot be opened.
 */
#include "ProcessFigures.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string ProcFile(pid_t Pid, const char* Name) {
  std::ifstream File("/proc/" + std::to_string(Pid) + "/" + Name);
  if (!File) throw std::runtime_error("no /proc entry for process " + std::to_string(Pid));
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

}  // namespace

TProcessFigures ReadProcessFigures(pid_t Pid) {
  TProcessFigures Figures;
  const std::string Status = ProcFile(Pid, "status");
  const size_t Rss = Status.find("VmRSS:");
  if (Rss == std::string::npos) throw std::runtime_error("no VmRSS for process " + std::to_string(Pid));
  // Skips the six characters of the label; stod passes over the blanks and stops before the unit.
  Figures.ResidentMiB = std::stod(Status.substr(Rss + 6)) / 1024.0;  // given in kB

  // /proc/PID/stat: the name in parentheses may hold blanks; utime and stime
  // are the 12th and 13th fields after it.
  const std::string Stat = ProcFile(Pid, "stat");
  // The last parenthesis is sought because the name may contain some itself; + 2 also skips the
  // blank after it.
  std::istringstream Fields(Stat.substr(Stat.rfind(')') + 2));
  std::string Field;
  for (int Index = 0; Index < 11; ++Index) Fields >> Field;
  unsigned long long User = 0, System = 0;
  Fields >> User >> System;
  // Clock ticks to seconds: 250 ticks at 100 per second are 2.5 s.
  Figures.CpuSeconds = static_cast<double>(User + System) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  return Figures;
}
