#pragma once
// Readies the program's terminal before the first output: on Windows UTF-8
// text and the terminal's control sequences; a POSIX terminal needs nothing.
void PrepareTerminal();
// What the standard error stream is: a terminal gets progress redrawn in
// place (and colour, unless NO_COLOR is set); anything else gets plain lines.
bool ErrorIsTerminal();
// Colour on standard error: a terminal, and NO_COLOR unset or empty.
bool ColourWanted();
// The width of the terminal on standard error; 0 when it does not tell.
unsigned TerminalColumns();
