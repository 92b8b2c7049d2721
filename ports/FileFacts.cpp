/*
 * Asks the system about one path, id or stat result at a time, with no state kept between calls.
 * PathsOnTheWay repeats LinkTarget on the path it found last, until that path is no link.
 */
#include "FileFacts.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

std::optional<std::string> LinkTarget(const std::string& Path) {
  char Target[4096];
  // readlink writes no terminating zero, so Length alone marks the end of the target.
  const ssize_t Length = ::readlink(Path.c_str(), Target, sizeof Target - 1);
  if (Length < 0) return std::nullopt;
  return std::string(Target, static_cast<std::size_t>(Length));
}

std::string CanonicalPath(const std::string& Path) {
  // Given no buffer, realpath allocates one with malloc, which must be freed here once copied.
  char* Resolved = ::realpath(Path.c_str(), nullptr);
  if (!Resolved) return {};
  std::string Result(Resolved);
  std::free(Resolved);
  return Result;
}

std::vector<std::string> PathsOnTheWay(const std::string& Path) {
  // As many links as the kernel follows in one lookup.
  constexpr int kMostLinks = 40;
  std::vector<std::string> Paths{Path};
  for (int Link = 0; Link < kMostLinks; ++Link) {
    const std::optional<std::string> Target = LinkTarget(Paths.back());
    if (!Target) break;
    // A relative target counts from the link's own folder: "pts/3" in /dev/x gives /dev/pts/3. An
    // absolute target replaces the folder.
    const std::filesystem::path Next = std::filesystem::path(Paths.back()).parent_path() / *Target;
    Paths.push_back(Next.lexically_normal().string());
  }
  return Paths;
}

std::string UserName(uid_t User) {
  const passwd* Entry = ::getpwuid(User);
  return Entry ? Entry->pw_name : std::to_string(User);
}

std::string GroupName(gid_t Group) {
  const group* Entry = ::getgrgid(Group);
  return Entry ? Entry->gr_name : std::to_string(Group);
}

std::string OctalMode(mode_t Mode) {
  char Text[8];
  // The mask drops the file type: 0100644 gives "644", and 01777 keeps its sticky bit.
  std::snprintf(Text, sizeof Text, "%03o", static_cast<unsigned>(Mode & 07777));
  return Text;
}

TFileIdentity IdentityOf(const struct stat& Status) { return {Status.st_dev, Status.st_ino, Status.st_rdev}; }
