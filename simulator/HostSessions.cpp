#include "HostSessions.h"

#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <system_error>

THostSessions::THostSessions(const std::string& SlavePath, int Hold)
    : FHold(Hold), FWatch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (!FWatch.IsOpen()) throw std::system_error(errno, std::generic_category(), "inotify_init1");
  if (::inotify_add_watch(FWatch.Get(), SlavePath.c_str(), IN_OPEN | IN_CLOSE) < 0)
    throw std::system_error(errno, std::generic_category(), "inotify_add_watch " + SlavePath);
}

bool THostSessions::TakeEvents() {
  bool Emptied = false;
  alignas(inotify_event) char Buffer[4096];
  for (;;) {
    const ssize_t Count = ::read(FWatch.Get(), Buffer, sizeof Buffer);
    if (Count <= 0) return Emptied;  // none left (EAGAIN)
    for (const char* At = Buffer; At < Buffer + Count;) {
      const auto* Event = reinterpret_cast<const inotify_event*>(At);
      if (Event->mask & IN_OPEN) ++FOpen, ++FOpened;
      // A close of a descriptor opened before the watch began counts for nothing.
      if ((Event->mask & IN_CLOSE) && FOpen > 0) Emptied |= --FOpen == 0;
      At += sizeof(inotify_event) + Event->len;
    }
  }
}

bool THostSessions::Update() {
  // The events come in order: a host may have gone and the next one come
  // since the last look. What counts is that the last host had gone.
  if (!TakeEvents()) return false;
  int Exclusive = 0;
  // A host that has the port now keeps the flag, whoever set it.
  if (FOpen > 0 || ::ioctl(FHold, TIOCGEXCL, &Exclusive) != 0 || !Exclusive) return true;
  ::ioctl(FHold, TIOCNXCL);
  // A new host may have opened the port and set the flag just before it was
  // cleared: its open is in the watch by now. Set the flag again for it, so
  // that a second program is still kept out.
  TakeEvents();
  if (FOpen > 0) ::ioctl(FHold, TIOCEXCL);
  return true;
}
