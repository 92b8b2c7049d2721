#include "PortMapFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "PrivatePath.h"
#include "Translate.h"

namespace {

namespace fs = std::filesystem;

std::string Refusal(const TPathDoubt& Doubt) {
  if (!Doubt) return {};
  if (Doubt.Kind == TPathDoubt::TKind::Foreign)
    return Tr("the port map is refused: {1}, so another user decides where its ports lead", {Doubt.Clause});
  return Tr("the port map is refused: {1}", {Doubt.Clause});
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
      return Tr("cannot make the port map folder {1}: {2}", {Folder->string(), std::strerror(errno)});
    if (::chmod(Folder->c_str(), 0700) != 0)
      return Tr("cannot make the port map folder {1} private: {2}", {Folder->string(), std::strerror(errno)});
  }
  return {};
}

std::string UnsafeMapFolderReason(const std::string& Directory) { return Refusal(WalkPrivatePath(Directory).Doubt); }

std::string UnsafeMapEntryReason(const std::string& Entry) {
  if (std::string Reason = UnsafeMapFolderReason(fs::path(Entry).parent_path().string()); !Reason.empty())
    return Reason;
  struct stat Status {};
  if (::lstat(Entry.c_str(), &Status) != 0) return {};
  // A link cannot be changed in place, only replaced through its folder.
  return Refusal(DoubtAbout(TPathPart::Entry, Entry, Status, !S_ISLNK(Status.st_mode)));
}

TMapEntryJudgement JudgeMapEntry(const std::string& Entry) {
  if (std::string Reason = UnsafeMapEntryReason(Entry); !Reason.empty()) return {Reason, std::nullopt};
  // Then where its link leads, through folders and links of their own.
  const TPathWalk Walk = WalkPrivatePath(Entry);
  return {Refusal(Walk.Doubt), Walk.Leads};
}
