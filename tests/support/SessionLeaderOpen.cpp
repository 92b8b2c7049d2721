/*
 * Forks a child that leads a new session, opens the device and then tries /dev/tty; its exit code
 * carries the answer to the waiting parent.
 */
#include "SessionLeaderOpen.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kTaken = 0;
constexpr int kNotTaken = 1;

}  // namespace

std::optional<bool> TakenByASessionLeadersOpen(const std::string& Device) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    if (::setsid() < 0) ::_exit(2);
    if (::open(Device.c_str(), O_RDWR | O_NONBLOCK) < 0) ::_exit(3);
    // /dev/tty opens only for a process that has a controlling terminal.
    ::_exit(::open("/dev/tty", O_RDWR | O_NOCTTY) >= 0 ? kTaken : kNotTaken);
  }
  int Status = -1;
  // A failed fork or a child ended by a signal gives no answer, as exit codes 2 and 3 do below.
  if (Child < 0 || ::waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status)) return std::nullopt;
  if (WEXITSTATUS(Status) == kTaken) return true;
  if (WEXITSTATUS(Status) == kNotTaken) return false;
  return std::nullopt;
}
