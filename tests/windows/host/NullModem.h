#pragma once
// Two pseudo-terminals joined as two serial ports on a null-modem cable:
// what one port sends, the other receives, byte for byte, in both
// directions. A thread of its own relays between the two masters.
#include <string>
#include <thread>

#include "FileDescriptor.h"
#include "PseudoTerminal.h"

class TNullModem {
 public:
  // Throws std::runtime_error when the pseudo-terminals cannot be made.
  TNullModem();
  ~TNullModem();
  TNullModem(const TNullModem&) = delete;
  TNullModem& operator=(const TNullModem&) = delete;

  // The devices of the two ends (/dev/pts/N).
  const std::string& EndA() const { return FA.SlavePath(); }
  const std::string& EndB() const { return FB.SlavePath(); }

 private:
  void Relay();

  // Each pair keeps its slave open, so that its master sees no hang-up
  // while no program has that end open.
  TPseudoTerminal FA;
  TPseudoTerminal FB;
  TFileDescriptor FStop;  // eventfd
  std::thread FThread;
};
