#pragma once
// kesmar-cli ports: the COM port map and the machine's serial devices, and
// ports --check N: why port N will not open.
#include <iosfwd>

// What `ports` lists on this system, for --help (in English; shown through Tr).
extern const char* const kPortsSummary;
// Prints the system's ports (on Linux the map and the unmapped devices), as
// a table or as one JSON object; the exit status (always good).
int PrintPorts(std::ostream& Out, bool Json);
// Opens port N as the driver would and says plainly why it cannot; good
// when it opens, the port status otherwise.
int CheckPort(unsigned Port, std::ostream& Out);
