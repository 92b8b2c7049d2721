#include "TemporaryConfigHome.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "ComPortMap.h"

TTemporaryConfigHome::TTemporaryConfigHome(TVia Via)
    : FXdgConfigHome(Save("XDG_CONFIG_HOME")), FHome(Save("HOME")) {
  std::string Pattern = (std::filesystem::temp_directory_path() / "kesmar-config-XXXXXX").string();
  std::vector<char> Name(Pattern.begin(), Pattern.end());
  Name.push_back('\0');
  if (::mkdtemp(Name.data()) == nullptr) throw std::runtime_error("no temporary directory");
  FRoot = Name.data();
  if (Via == TVia::XdgConfigHome) {
    ::setenv("XDG_CONFIG_HOME", FRoot.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", FRoot.c_str(), 1);
  }
}

TTemporaryConfigHome::~TTemporaryConfigHome() {
  Restore(FXdgConfigHome);
  Restore(FHome);
  std::error_code Ignored;
  std::filesystem::remove_all(FRoot, Ignored);
}

std::string TTemporaryConfigHome::PortsDirectory() const {
  const std::string Directory = ComPortMapDirectory();
  std::filesystem::create_directories(Directory);
  return Directory;
}

std::string TTemporaryConfigHome::MapPort(unsigned PortNumber, const std::string& Target) const {
  const std::string Link = ComPortMapEntry(PortsDirectory(), PortNumber);
  std::filesystem::create_symlink(Target, Link);
  return Link;
}

TTemporaryConfigHome::TSaved TTemporaryConfigHome::Save(const char* Name) {
  const char* Value = std::getenv(Name);
  return {Name, Value ? std::optional<std::string>(Value) : std::nullopt};
}

void TTemporaryConfigHome::Restore(const TSaved& Saved) {
  if (Saved.Value)
    ::setenv(Saved.Name.c_str(), Saved.Value->c_str(), 1);
  else
    ::unsetenv(Saved.Name.c_str());
}
