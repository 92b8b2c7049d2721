#pragma once
// A program run as a child process, its output and errors read through pipes.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class TChildProcess {
 public:
  // ErrorTo, when given, becomes its standard error (a terminal, say) in
  // place of a pipe; ReadErrorLine and ErrorOutput then see nothing.
  TChildProcess(const std::string& Program, const std::vector<std::string>& Arguments, int ErrorTo = -1);
  ~TChildProcess();  // kills it if it still runs
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Pid() const { return FPid; }
  // The next line it prints, without the newline; nullopt when none comes in time.
  std::optional<std::string> ReadLine(std::chrono::milliseconds Timeout);
  // The same for its standard error.
  std::optional<std::string> ReadErrorLine(std::chrono::milliseconds Timeout);
  void Signal(int Number);
  // Stops reading its standard output, as a reader that goes away would.
  void CloseOutput();
  // Makes the pipe of its standard output hold only one page, so that a
  // reader that stops reading is felt after a few lines.
  void ShrinkOutputPipe();
  // Its exit status (or 128 + the signal that ended it); nullopt when it
  // does not end in time.
  std::optional<int> Wait(std::chrono::milliseconds Timeout);
  // Everything it wrote to standard output and not yet read, once it has ended.
  std::string RemainingOutput();
  // Everything it wrote to standard error and not yet read, once it has ended.
  std::string ErrorOutput();

 private:
  pid_t FPid = -1;
  int FOut = -1;
  int FErr = -1;
  std::string FPending;
  std::string FErrorPending;
};
