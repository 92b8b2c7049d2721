/*
 * Relays bytes between the masters of two pseudo-terminals on a thread of its own. The constructor
 * starts the thread once the stop eventfd is known to be open; the loop sleeps in poll until
 * either master has data or the destructor signals the eventfd, then joins the thread.
 */
#include "NullModem.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace {

// Moves what waits on From to To; the write blocks while To's far end is
// full, as a cable would hold the sender back.
void Pass(int From, int To) {
  std::array<uint8_t, 4096> Buffer{};
  const ssize_t Count = ::read(From, Buffer.data(), Buffer.size());
  // A write may take only part of the bytes, so the rest is offered again. A read that failed or
  // gave nothing skips the loop.
  for (ssize_t Done = 0; Done < Count;) {
    const ssize_t Written = ::write(To, Buffer.data() + Done, static_cast<size_t>(Count - Done));
    if (Written < 0 && errno == EINTR) continue;
    if (Written < 0) return;
    Done += Written;
  }
}

}  // namespace

TNullModem::TNullModem() : FStop(::eventfd(0, EFD_CLOEXEC)) {
  if (!FStop.IsOpen()) throw std::runtime_error("no eventfd for the null-modem relay");
  FThread = std::thread([this] { Relay(); });
}

TNullModem::~TNullModem() {
  const uint64_t One = 1;
  (void)!::write(FStop.Get(), &One, sizeof(One));
  FThread.join();
}

void TNullModem::Relay() {
  for (;;) {
    std::array<pollfd, 3> Polls{{{FA.Master(), POLLIN, 0}, {FB.Master(), POLLIN, 0}, {FStop.Get(), POLLIN, 0}}};
    if (::poll(Polls.data(), Polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The stop signal is looked at before the data, so bytes still waiting at that moment are not
    // passed on.
    if (Polls[2].revents != 0) return;
    if ((Polls[0].revents & POLLIN) != 0) Pass(FA.Master(), FB.Master());
    if ((Polls[1].revents & POLLIN) != 0) Pass(FB.Master(), FA.Master());
  }
}
