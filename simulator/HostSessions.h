#pragma once
// Who has the virtual dispenser's port open, and the port's exclusive flag.
//
// A host program sets the exclusive flag on the pseudo-terminal when it
// opens the port. When it ends without clearing it (killed, or gone without
// closing the port), the flag stays for as long as the pseudo-terminal
// lives, that is as long as the simulator, and every later open by an
// ordinary user fails with EBUSY. So the simulator watches the opens and
// closes of its slave (inotify) and, once the last host's descriptor has
// closed, clears the flag through the descriptor it holds itself. While a
// host has the port open, the flag is left alone and keeps a second program
// out.
#include <cstdint>
#include <string>

#include "FileDescriptor.h"

class THostSessions {
 public:
  // Watches SlavePath; Hold is the simulator's own descriptor of it, opened
  // before, so that it does not count as a host. Throws std::system_error
  // when the watch cannot be set.
  THostSessions(const std::string& SlavePath, int Hold);

  // Becomes readable when a host opens or closes the port.
  int Descriptor() const { return FWatch.Get(); }
  // Takes the opens and closes that came. When the last host had gone,
  // returns true, and clears the exclusive flag unless a new host has the
  // port already.
  bool Update();
  // Hosts that have the port open now, and that ever opened it.
  int Open() const { return FOpen; }
  uint64_t Opened() const { return FOpened; }

 private:
  // Counts the opens and closes waiting in the watch; true when the count
  // fell to none on the way.
  bool TakeEvents();

  int FHold;
  TFileDescriptor FWatch;
  int FOpen = 0;
  uint64_t FOpened = 0;
};
