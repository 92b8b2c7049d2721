#pragma once
// Keeps a pseudo-terminal that a program serves from becoming the
// controlling terminal of whoever opens it. Wine's server runs as a session
// leader without a terminal and opens a COM port's device without O_NOCTTY,
// so the first terminal it opens would become its own: other programs would
// then find the port to be its login terminal, and when the terminal hangs
// up (its master closes) the server gets SIGHUP and writes its whole object
// table, ten thousand lines, to its standard error. A terminal belongs to one
// session at most: a child process takes it as the controlling terminal of a
// session of its own, and so the server's open leaves it alone. That child
// holds no descriptor of the terminal (ProcessTable.h tells it from a login).
#include <sys/types.h>

#include <string>

class TTerminalKeeper {
 public:
  // Device: the pseudo-terminal's slave (/dev/pts/N, or a link to it).
  // Throws std::runtime_error when it cannot be taken.
  explicit TTerminalKeeper(const std::string& Device);
  ~TTerminalKeeper();
  TTerminalKeeper(const TTerminalKeeper&) = delete;
  TTerminalKeeper& operator=(const TTerminalKeeper&) = delete;

 private:
  void Stop();

  pid_t FChild = -1;
};
