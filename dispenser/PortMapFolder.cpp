#include "PortMapFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "FileFacts.h"

namespace {

namespace fs = std::filesystem;

bool OwnedByUs(const struct stat& Status) { return Status.st_uid == ::geteuid() || Status.st_uid == 0; }

bool OthersMayWrite(const struct stat& Status) { return (Status.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// Why the thing at Path, described as What, is not this user's alone.
std::string Unsafe(const std::string& What, const std::string& Path, const struct stat& Status, bool CheckMode) {
  if (!OwnedByUs(Status))
    return "the port map is refused: " + What + " " + Path + " belongs to " + UserName(Status.st_uid) +
           ", so another user decides where its ports lead";
  if (CheckMode && OthersMayWrite(Status))
    return "the port map is refused: other users may change " + What + " " + Path + " (mode " +
           OctalMode(Status.st_mode) + "); make it yours alone with: chmod go-w " + Path;
  return {};
}

}  // namespace

std::string MakePortMapFolder(const std::string& Directory) {
  std::vector<fs::path> Missing;
  for (fs::path Folder = fs::path(Directory).lexically_normal(); !Folder.empty(); Folder = Folder.parent_path()) {
    struct stat Status {};
    if (::lstat(Folder.c_str(), &Status) == 0) break;
    Missing.push_back(Folder);
    if (Folder == Folder.parent_path()) break;
  }
  for (auto Folder = Missing.rbegin(); Folder != Missing.rend(); ++Folder) {
    // The mode is set again after mkdir: the umask may have taken bits away
    // that the owner needs, and must not have left any for others.
    if (::mkdir(Folder->c_str(), 0700) != 0 && errno != EEXIST)
      return "cannot make the port map folder " + Folder->string() + ": " + std::strerror(errno);
    if (::chmod(Folder->c_str(), 0700) != 0)
      return "cannot make the port map folder " + Folder->string() + " private: " + std::strerror(errno);
  }
  return {};
}

std::string UnsafeMapFolderReason(const std::string& Directory) {
  const fs::path Canonical = CanonicalPath(Directory);
  if (Canonical.empty()) return {};  // nothing there yet: nothing in it to redirect
  for (fs::path Folder = Canonical;; Folder = Folder.parent_path()) {
    struct stat Status {};
    if (::lstat(Folder.c_str(), &Status) != 0)
      return "the port map is refused: cannot look at " + Folder.string() + ": " + std::strerror(errno);
    // Sticky: others may add entries but rename or remove none of ours (/tmp).
    const bool Sticky = (Status.st_mode & S_ISVTX) != 0;
    if (std::string Reason = Unsafe("the folder", Folder.string(), Status, !Sticky); !Reason.empty()) return Reason;
    if (Folder == Folder.parent_path()) return {};
  }
}

std::string UnsafeMapEntryReason(const std::string& Entry) {
  if (std::string Reason = UnsafeMapFolderReason(fs::path(Entry).parent_path().string()); !Reason.empty())
    return Reason;
  struct stat Status {};
  if (::lstat(Entry.c_str(), &Status) != 0) return {};
  // A link cannot be changed in place, only replaced through its folder.
  return Unsafe("the entry", Entry, Status, !S_ISLNK(Status.st_mode));
}
