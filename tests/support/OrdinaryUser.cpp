#include "OrdinaryUser.h"

#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>
#include <string>

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

void WriteAll(int Descriptor, const std::string& Text) {
  std::size_t Done = 0;
  while (Done < Text.size()) {
    const ssize_t Result = ::write(Descriptor, Text.data() + Done, Text.size() - Done);
    if (Result < 0 && errno == EINTR) continue;
    if (Result <= 0) return;
    Done += static_cast<std::size_t>(Result);
  }
}

}  // namespace

std::string RunAsOrdinaryUser(const std::function<std::string()>& Body) {
  int Pipe[2];
  if (::pipe(Pipe) != 0) return "child failed: no pipe";
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)) {
      WriteAll(Pipe[1], "cannot become nobody");
      ::_exit(1);
    }
    // Changing users makes a process undumpable, which hides its /proc
    // entries from its own user; a program started by that user is not.
    ::prctl(PR_SET_DUMPABLE, 1);
    try {
      WriteAll(Pipe[1], Body());
    } catch (const std::exception& Error) {
      // Say why, rather than end on an uncaught exception with nothing said
      // (a temporary folder that user may not write, say).
      WriteAll(Pipe[1], Error.what());
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(Pipe[1]);
  std::string Answer;
  std::array<char, 4096> Chunk{};
  for (;;) {
    const ssize_t Result = ::read(Pipe[0], Chunk.data(), Chunk.size());
    if (Result < 0 && errno == EINTR) continue;
    if (Result <= 0) break;
    Answer.append(Chunk.data(), static_cast<std::size_t>(Result));
  }
  ::close(Pipe[0]);
  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(Status)) return "child failed: ended by signal " + std::to_string(WTERMSIG(Status)) + ": " + Answer;
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return "child failed: " + Answer;
  return Answer;
}
