#include "TerminalKeeper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace {

[[noreturn]] void KeepTerminal(int Slave, int Ready) {
  // Only async-signal-safe calls here: the parent may run threads. The
  // terminal's hang-up ends this process, should its owner end without a word.
  ::signal(SIGHUP, SIG_DFL);
  sigset_t HangUp;
  ::sigemptyset(&HangUp);
  ::sigaddset(&HangUp, SIGHUP);
  ::sigprocmask(SIG_UNBLOCK, &HangUp, nullptr);
  const char Taken = ::setsid() >= 0 && ::ioctl(Slave, TIOCSCTTY, 0) == 0 ? 1 : 0;
  (void)!::write(Ready, &Taken, 1);
  if (Taken == 0) ::_exit(1);
  // The session holds the terminal without a descriptor; holding none of the
  // parent's either, this process keeps no device open past its owner.
  ::close_range(0, ~0U, 0);
  for (;;) ::pause();
}

}  // namespace

TTerminalKeeper::TTerminalKeeper(const std::string& Device) {
  const int Slave = ::open(Device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  int Ready[2] = {-1, -1};
  if (Slave < 0)
    throw std::system_error(errno, std::generic_category(),
                            "the terminal " + Device + " cannot be kept: it does not open");
  if (::pipe2(Ready, O_CLOEXEC) != 0) {
    const int Error = errno;
    ::close(Slave);
    throw std::system_error(Error, std::generic_category(), "the terminal " + Device + " cannot be kept: no pipe");
  }
  FChild = ::fork();
  const int ForkError = errno;
  if (FChild == 0) KeepTerminal(Slave, Ready[1]);
  ::close(Slave);
  ::close(Ready[1]);
  // One byte once the child has the terminal; none when it could not start.
  char Taken = 0;
  ssize_t Got = 0;
  if (FChild > 0) {
    do Got = ::read(Ready[0], &Taken, 1);
    while (Got < 0 && errno == EINTR);
  }
  ::close(Ready[0]);
  if (FChild < 0)
    throw std::system_error(ForkError, std::generic_category(),
                            "the terminal " + Device + " cannot be kept: no process");
  if (Got != 1 || Taken != 1) {
    Stop();
    throw std::runtime_error("the terminal " + Device +
                             " cannot be kept in a session of its own: it cannot be made the controlling terminal");
  }
}

TTerminalKeeper::~TTerminalKeeper() { Stop(); }

void TTerminalKeeper::Stop() {
  if (FChild <= 0) return;
  ::kill(FChild, SIGKILL);
  while (::waitpid(FChild, nullptr, 0) < 0 && errno == EINTR) {
  }
  FChild = -1;
}
