#pragma once
// A throw-away home for tests: while it lives, the environment points the
// COM port map, the journal and the serial lock files (KESMAR_TEST_LOCK_FOLDER)
// at a fresh temporary directory; when it goes, the environment is restored
// and the directory removed.
#include <optional>
#include <string>
#include <vector>

#include "ComPortLock.h"
#include "TemporaryFolder.h"

class TTemporaryConfigHome {
 public:
  // How the map finds the directory: through XDG_CONFIG_HOME (and the
  // journal through XDG_STATE_HOME, Root() + "/state"), or through HOME with
  // both unset.
  enum class TVia { XdgConfigHome, Home };

  explicit TTemporaryConfigHome(TVia Via = TVia::XdgConfigHome);
  ~TTemporaryConfigHome();
  TTemporaryConfigHome(const TTemporaryConfigHome&) = delete;
  TTemporaryConfigHome& operator=(const TTemporaryConfigHome&) = delete;

  // The temporary directory itself.
  const std::string& Root() const { return FRoot; }
  // XDG_STATE_HOME while it lives (made by whoever writes there first).
  std::string StateHome() const;
  // KESMAR_TEST_LOCK_FOLDER while it lives: the folder of the serial lock
  // files in place of /run/lock.
  std::string LockFolder() const;
  // The map directory it stands for, created on first use as the programs
  // create it.
  std::string PortsDirectory() const;
  // Maps port PortNumber to Target with a symbolic link; returns the link's
  // path. A pseudo-terminal is published as the virtual dispenser does it,
  // holding the lock beside the link for as long as this home lives.
  std::string MapPort(unsigned PortNumber, const std::string& Target);

 private:
  struct TSaved {
    std::string Name;
    std::optional<std::string> Value;
  };
  static TSaved Save(const char* Name);
  static void Restore(const TSaved& Saved);

  TTemporaryFolder FFolder;
  std::string FRoot;
  std::vector<TComPortLock> FLocks;
  TSaved FXdgConfigHome;
  TSaved FXdgStateHome;
  TSaved FHome;
  TSaved FLockFolder;
};
