#pragma once
// Publishes a device as a COM port in the port map: a symbolic link
// <map directory>/comN to it, with the lock beside it (ComPortLock.h) held,
// for as long as the object lives.
#include <stdexcept>
#include <string>

#include "ComPortLock.h"

class TPortLinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPortLink {
 public:
  // Makes the map directory for this user alone when it is missing, takes
  // the port's lock, and makes the link. A stale link already there (the one
  // its lock file names, left by a simulator that was killed) is replaced:
  // its number may since have gone to another program's terminal. Anything
  // else is not ours, and TPortLinkError says what is in the way: a map
  // folder another user could change, a simulator still running for the
  // port, a regular file or a folder, a link the user made to a device
  // (a pseudo-terminal of their own too), file or folder, or to an adapter
  // the user mapped that is unplugged.
  TPortLink(std::string LinkPath, std::string Device);
  // Removes the link if it still points to our device, then the lock.
  ~TPortLink();
  TPortLink(const TPortLink&) = delete;
  TPortLink& operator=(const TPortLink&) = delete;

 private:
  std::string FPath;
  std::string FDevice;
  TComPortLock FLock;
};
