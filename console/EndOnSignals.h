#pragma once
// How the console ends on SIGINT, SIGTERM and SIGHUP (Ctrl+C in the terminal
// it was started from, a polite kill, that terminal closing): at once and by
// the signal, as a program that does not handle them, but without leaving
// the lock file of its port behind, also in the middle of a command.
void EndOnSignals();
