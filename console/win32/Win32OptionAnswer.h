#pragma once
// The program's options on Windows: the arguments it was started with, and
// the answer to --help and --version, said where the caller reads it.
#include <string>
#include <vector>

// The program's arguments after its name, in UTF-8.
std::vector<std::string> ProgramArguments();

// A program of the Windows subsystem starts without a console of its own.
// Text goes to the standard output the caller handed over (a pipe or a file),
// else to the console of the command prompt that started the program, else
// into a message box.
void SayAnswer(const std::string& Text);
