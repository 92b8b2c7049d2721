/*
 * Starts a program with its output on pipes and reads those pipes against deadlines. Bytes read
 * past the end of a line wait in a pending string, one for each pipe, which the next line read or
 * the final read to the end takes first. Wait reaps the child and sets the pid to -1, and Signal
 * and the destructor go by that to leave a reaped process alone.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

using TSteady = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as no limit.
int Remaining(TSteady::time_point Deadline) {
  const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TSteady::now()).count();
  return Left < 0 ? 0 : static_cast<int>(Left);
}

}  // namespace

TChildProcess::TChildProcess(const std::string& Program, const std::vector<std::string>& Arguments, int ErrorTo) {
  int Out[2], Err[2];
  // Close-on-exec keeps these descriptors out of started programs; the copies that dup2 makes in
  // the child lose the flag and stay open.
  if (::pipe2(Out, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "no pipe for the output of " + Program);
  if (::pipe2(Err, O_CLOEXEC) != 0) {
    // Kept aside because close may change errno.
    const int Error = errno;
    ::close(Out[0]);
    ::close(Out[1]);
    throw std::system_error(Error, std::generic_category(), "no pipe for the error output of " + Program);
  }
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&Actions, ErrorTo >= 0 ? ErrorTo : Err[1], STDERR_FILENO);
  // Argv only borrows the strings, which outlive the spawn. The first entry is the program itself,
  // by the path given.
  std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
  for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
  Argv.push_back(nullptr);
  const int Result = ::posix_spawn(&FPid, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
  // The write ends are closed here as well: while the parent held one, a read to the end would
  // never finish.
  posix_spawn_file_actions_destroy(&Actions);
  ::close(Out[1]);
  ::close(Err[1]);
  FOut = Out[0];
  FErr = Err[0];
  // posix_spawn returns its error rather than setting errno.
  if (Result != 0) throw std::system_error(Result, std::generic_category(), "cannot start " + Program);
}

TChildProcess::~TChildProcess() {
  // Waiting after the kill reaps the child, so no zombie stays behind.
  if (FPid > 0) {
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
  }
  if (FOut >= 0) ::close(FOut);
  ::close(FErr);
}

void TChildProcess::CloseOutput() {
  ::close(FOut);
  // Tells the destructor that this end is already closed.
  FOut = -1;
}

void TChildProcess::ShrinkOutputPipe() {
  if (::fcntl(FOut, F_SETPIPE_SZ, 4096) < 0)
    throw std::system_error(errno, std::generic_category(),
                            "the output pipe of process " + std::to_string(FPid) + " cannot be shrunk to 4096 bytes");
}

namespace {

// The next line from Descriptor, Pending holding what came after the last one.
std::optional<std::string> ReadLineFrom(int Descriptor, std::string& Pending, std::chrono::milliseconds Timeout) {
  // One deadline for the whole line, so a child that prints it in pieces cannot stretch the wait.
  const auto Deadline = TSteady::now() + Timeout;
  for (;;) {
    // Looks at the pending text before polling: one read may have brought several lines, and the
    // pipe may now be empty.
    if (const size_t End = Pending.find('\n'); End != std::string::npos) {
      std::string Line = Pending.substr(0, End);
      Pending.erase(0, End + 1);
      return Line;
    }
    pollfd Poll{Descriptor, POLLIN, 0};
    if (::poll(&Poll, 1, Remaining(Deadline)) <= 0) return std::nullopt;
    char Buffer[512];
    const ssize_t Count = ::read(Descriptor, Buffer, sizeof Buffer);
    // At the end of the output, text without a final newline stays in Pending, where
    // RemainingOutput or ErrorOutput finds it.
    if (Count <= 0) return std::nullopt;
    Pending.append(Buffer, static_cast<size_t>(Count));
  }
}

}  // namespace

std::optional<std::string> TChildProcess::ReadLine(std::chrono::milliseconds Timeout) {
  return ReadLineFrom(FOut, FPending, Timeout);
}

std::optional<std::string> TChildProcess::ReadErrorLine(std::chrono::milliseconds Timeout) {
  return ReadLineFrom(FErr, FErrorPending, Timeout);
}

// Once the child has been waited for, FPid is -1, and kill(-1) would signal
// every process this user may reach.
void TChildProcess::Signal(int Number) {
  if (FPid > 0) ::kill(FPid, Number);
}

std::optional<int> TChildProcess::Wait(std::chrono::milliseconds Timeout) {
  const auto Deadline = TSteady::now() + Timeout;
  for (;;) {
    int Status = 0;
    const pid_t Ended = ::waitpid(FPid, &Status, WNOHANG);
    if (Ended == FPid) {
      FPid = -1;
      // A child ended by SIGKILL, signal 9, gives 137.
      return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    }
    if (Remaining(Deadline) == 0) return std::nullopt;
    // A child's end has no descriptor to poll; a short nap keeps this cheap.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

namespace {

// Blocks until every write end of the pipe is closed, hence the rule that the child has ended
// first.
std::string ReadToEnd(int Descriptor) {
  std::string Text;
  char Buffer[4096];
  for (ssize_t Count; (Count = ::read(Descriptor, Buffer, sizeof Buffer)) > 0;)
    Text.append(Buffer, static_cast<size_t>(Count));
  return Text;
}

}  // namespace

std::string TChildProcess::RemainingOutput() {
  std::string Text = std::move(FPending);
  // A moved-from string has no promised content, so it is emptied explicitly.
  FPending.clear();
  return Text + ReadToEnd(FOut);
}

std::string TChildProcess::ErrorOutput() {
  std::string Text = std::move(FErrorPending);
  FErrorPending.clear();
  return Text + ReadToEnd(FErr);
}
