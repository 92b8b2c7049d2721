#pragma once
// The kesmar-cli the tests run, and how it reaches a simulator's port: the
// Linux program through the COM port map (CliProgramLinux.cpp), or the
// Windows program under Wine through the prefix's COM links
// (CliProgramWine.cpp). Each test program links one of the two.
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

std::unique_ptr<TChildProcess> StartCliProgram(const std::vector<std::string>& Arguments);
// Lets the program reach COM Port, which kesmar-sim serves on Device (the
// map entry kesmar-sim makes itself is enough on Linux); and takes that back.
void ReachPort(unsigned Port, const std::string& Device);
void LeavePort(unsigned Port);
// The program's output as lines end on Linux: Windows text ends them with
// CR LF, and a line of it that ends with LF alone raises std::runtime_error.
std::string LinuxText(std::string Text);
// A path the program printed, as this test program can open it.
std::string HostPath(const std::string& ProgramPath);
