#pragma once
// The names the system's device list gives its COM ports ("USB Serial Port
// (COM3)"), by port number; a port whose device has none is left out.
#include <map>
#include <string>

std::map<unsigned, std::string> ComPortFriendlyNames();
