/*
 * Redirects the process environment to a temporary folder and puts it back on destruction. The
 * constructor saves the old variables in its initialisers, before the body overwrites them.
 * PortsDirectory and MapPort then work through that environment, so they depend on the object
 * being alive.
 */
#include "TemporaryConfigHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ComPortMap.h"
#include "PortMapFolder.h"

TTemporaryConfigHome::TTemporaryConfigHome(TVia Via)
    : FRoot(FFolder.Path().string()),
      FXdgConfigHome(Save("XDG_CONFIG_HOME")),
      FXdgStateHome(Save("XDG_STATE_HOME")),
      FHome(Save("HOME")),
      FLockFolder(Save("KESMAR_TEST_LOCK_FOLDER")) {
  std::filesystem::create_directory(LockFolder());
  ::setenv("KESMAR_TEST_LOCK_FOLDER", LockFolder().c_str(), 1);
  if (Via == TVia::XdgConfigHome) {
    ::setenv("XDG_CONFIG_HOME", FRoot.c_str(), 1);
    ::setenv("XDG_STATE_HOME", StateHome().c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", FRoot.c_str(), 1);
  }
}

// Members are destroyed after this body in reverse order of declaration, so the locks go while
// their folder still exists and the folder goes last.
TTemporaryConfigHome::~TTemporaryConfigHome() {
  Restore(FXdgConfigHome);
  Restore(FXdgStateHome);
  Restore(FHome);
  Restore(FLockFolder);
}

std::string TTemporaryConfigHome::StateHome() const { return FRoot + "/state"; }

std::string TTemporaryConfigHome::LockFolder() const { return FRoot + "/lock"; }

std::string TTemporaryConfigHome::PortsDirectory() const {
  const std::string Directory = ComPortMapDirectory();
  if (const std::string Error = MakePortMapFolder(Directory); !Error.empty()) throw std::runtime_error(Error);
  return Directory;
}

std::string TTemporaryConfigHome::MapPort(unsigned PortNumber, const std::string& Target) {
  const std::string Link = ComPortMapEntry(PortsDirectory(), PortNumber);
  if (!Target.starts_with("/dev/pts/")) {
    std::filesystem::create_symlink(Target, Link);
    return Link;
  }
  // The lock is taken before the link appears, so the link is never visible without it; keeping it
  // in FLocks makes it outlast this call.
  TComPortLock Lock = TComPortLock::Take(Link);
  if (!Lock.IsHeld()) throw std::runtime_error(Lock.Failure());
  std::filesystem::create_symlink(Target, Link);
  if (!Lock.Record(Target)) throw std::runtime_error(Lock.Failure());
  FLocks.push_back(std::move(Lock));
  return Link;
}

TTemporaryConfigHome::TSaved TTemporaryConfigHome::Save(const char* Name) {
  const char* Value = std::getenv(Name);
  // An unset variable is kept as nullopt, apart from an empty one, so that Restore unsets it
  // instead of setting it to "".
  return {Name, Value ? std::optional<std::string>(Value) : std::nullopt};
}

void TTemporaryConfigHome::Restore(const TSaved& Saved) {
  if (Saved.Value)
    ::setenv(Saved.Name.c_str(), Saved.Value->c_str(), 1);
  else
    ::unsetenv(Saved.Name.c_str());
}
