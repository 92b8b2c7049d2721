#pragma once
// Ctrl+C (and a polite kill): the first ends the work at once, cutting short
// the exchanges that run, and lets the program print what it has; the second
// ends the program at once with the interrupted status.
#include <functional>
#include <string>

// Installs the handlers; AtOnce is written to standard error when the second
// one comes.
void InstallInterruptHandler(const std::string& AtOnce);
// True once the first Ctrl+C has come.
bool InterruptRequested();
// What the first one was, as the burn-in's summary names it: "Ctrl+C", or
// a polite kill's signal ("SIGTERM", "SIGHUP"; "Ctrl+Break" on Windows).
std::string InterruptName();

// While it lives, the first Ctrl+C calls Stop at once (or at its start, when
// Ctrl+C came before), and the second calls AtOnce, which prints what the
// program has before the program ends. Both are called on a thread that is
// not a signal handler, so they may lock and look at the ports. A third
// Ctrl+C ends the program without waiting for AtOnce. One watch at a time.
class TInterruptWatch {
 public:
  explicit TInterruptWatch(std::function<void()> Stop, std::function<void()> AtOnce = {});
  ~TInterruptWatch();
  TInterruptWatch(const TInterruptWatch&) = delete;
  TInterruptWatch& operator=(const TInterruptWatch&) = delete;
};
