#pragma once
// Readies the program's terminal before the first output: on Windows UTF-8
// text and the terminal's control sequences; a POSIX terminal needs nothing.
void PrepareTerminal();
// What the standard error stream is: a terminal (on Windows a console) gets
// a reply's wait shown on one line, redrawn after a carriage return;
// anything else gets the lines alone.
bool ErrorIsTerminal();
// A terminal that acts on control sequences gets the burn-in's progress
// redrawn in place (and colour, unless NO_COLOR is set); anything else
// gets plain lines.
bool ErrorTakesControlSequences();
// Colour on standard error: control sequences taken, and NO_COLOR unset or empty.
bool ColourWanted();
// The width of the terminal on standard error; 0 when it does not tell.
unsigned TerminalColumns();
