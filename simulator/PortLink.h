#pragma once
// Publishes a device as a COM port in the port map: a symbolic link
// <map directory>/comN to it, with the lock beside it (ComPortLock.h) held,
// for as long as the object lives.
#include <functional>
#include <stdexcept>
#include <string>

#include "ComPortLock.h"

class TPortLinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The steps of publishing, in their order. A publisher killed after any of
// them leaves the port stale or unpublished, never leading elsewhere.
enum class TPublishStep {
  LockTaken,   // the lock is held; the file still says what it said before
  AsideMade,   // the new link stands beside the entry, to be renamed over it
  LinkPlaced,  // the entry leads to the device
  Recorded,    // the lock file names this process and the device: published
};

class TPortLink {
 public:
  using TStepWatch = std::function<void(TPublishStep)>;

  // Makes the map directory for this user alone when it is missing, takes
  // the port's lock, puts the link in place and only then writes the lock
  // file's record. A link into /dev/pts already there beside a lock file that
  // no one held (left by a simulator that was killed, at whatever step) is
  // ours and is replaced: its number may since have gone to another
  // program's terminal. Anything else is not ours, and TPortLinkError says
  // what is in the way: a map folder another user could change, a simulator
  // still running for the port, a regular file or a folder, a link the user
  // made to a device (a pseudo-terminal of their own too), file or folder,
  // or to an adapter the user mapped that is unplugged. Watch, when set, is
  // called after each step.
  TPortLink(std::string LinkPath, std::string Device, TStepWatch Watch = {});
  // Removes the link if it still points to our device, then the lock.
  ~TPortLink();
  TPortLink(const TPortLink&) = delete;
  TPortLink& operator=(const TPortLink&) = delete;

 private:
  // Renames a new link over the stale one, so that the entry is never
  // missing in between.
  void ReplaceLink(const TStepWatch& Watch);
  void RemoveOwnLink();

  std::string FPath;
  std::string FDevice;
  TComPortLock FLock;
};
