#pragma once
// kesmar-sim run as a program, its output read through pipes.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class TSimProcess {
 public:
  explicit TSimProcess(const std::vector<std::string>& Arguments);
  ~TSimProcess();  // kills it if it still runs
  TSimProcess(const TSimProcess&) = delete;
  TSimProcess& operator=(const TSimProcess&) = delete;

  pid_t Pid() const { return FPid; }
  // The next line it prints, without the newline; nullopt when none comes in time.
  std::optional<std::string> ReadLine(std::chrono::milliseconds Timeout);
  void Signal(int Number);
  // Stops reading its standard output, as a reader that goes away would.
  void CloseOutput();
  // Makes the pipe of its standard output hold only one page, so that a
  // reader that stops reading is felt after a few lines.
  void ShrinkOutputPipe();
  // Its exit status (or 128 + the signal that ended it); nullopt when it
  // does not end in time.
  std::optional<int> Wait(std::chrono::milliseconds Timeout);
  // Everything it wrote to standard error, once it has ended.
  std::string ErrorOutput();

 private:
  pid_t FPid = -1;
  int FOut = -1;
  int FErr = -1;
  std::string FPending;
};
