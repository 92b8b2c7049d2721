#include "PrivatePath.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>

#include "FileFacts.h"
#include "Translate.h"

namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

bool OwnedByUs(const struct stat& Status) { return Status.st_uid == ::geteuid() || Status.st_uid == 0; }

bool OthersMayWrite(const struct stat& Status) { return (Status.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

bool Sticky(const struct stat& Status) { return (Status.st_mode & S_ISVTX) != 0; }

TPathDoubt CannotLook(const std::string& Path, int Error) {
  return {TPathDoubt::TKind::CannotLook, Tr("cannot look at {1}: {2}", {Path, std::strerror(Error)})};
}

// The names of Path in order, "." and empty ones left out.
std::deque<std::string> NamesOf(const fs::path& Path) {
  std::deque<std::string> Names;
  for (const fs::path& Name : Path.relative_path())
    if (!Name.empty() && Name != ".") Names.push_back(Name.string());
  return Names;
}

// The sentences of a doubt about each part, whole so that a translation can
// decline the part's name: {1} the path, {2} its owner or its mode. A link
// has no mode of its own to doubt (it is always 777).
struct TPartTexts {
  const char* Foreign;
  const char* OthersMayWrite;
};

TPartTexts TextsOf(TPathPart Part) {
  switch (Part) {
    case TPathPart::Folder:
      return {TrLater("the folder {1} belongs to {2}"),
              TrLater("other users may change the folder {1} (mode {2}); make it yours alone with: chmod go-w {1}")};
    case TPathPart::Link: return {TrLater("the link {1} belongs to {2}"), nullptr};
    case TPathPart::Entry:
      return {TrLater("the entry {1} belongs to {2}"),
              TrLater("other users may change the entry {1} (mode {2}); make it yours alone with: chmod go-w {1}")};
  }
  return {};
}

// A folder the walk enters: anyone who may write it may swap its entries,
// unless the sticky bit keeps them to their own.
TPathDoubt DoubtAboutFolder(const std::string& Path, const struct stat& Status) {
  return DoubtAbout(TPathPart::Folder, Path, Status, !Sticky(Status));
}

}  // namespace

TPathDoubt DoubtAbout(TPathPart Part, const std::string& Path, const struct stat& Status, bool CheckMode) {
  const TPartTexts Texts = TextsOf(Part);
  if (!OwnedByUs(Status)) return {TPathDoubt::TKind::Foreign, Tr(Texts.Foreign, {Path, UserName(Status.st_uid)})};
  if (CheckMode && Texts.OthersMayWrite && OthersMayWrite(Status))
    return {TPathDoubt::TKind::OthersMayWrite, Tr(Texts.OthersMayWrite, {Path, OctalMode(Status.st_mode)})};
  return {};
}

TPathWalk WalkPrivatePath(const std::string& Path) {
  fs::path Given(Path);
  if (Given.is_relative()) {
    std::error_code Error;
    const fs::path Working = fs::current_path(Error);
    if (Error)
      return {
          {TPathDoubt::TKind::CannotLook, Tr("cannot look at the working folder: {1}", {std::strerror(Error.value())})},
          std::nullopt};
    Given = Working / Given;
  }
  fs::path Current("/");
  struct stat Status {};
  if (::lstat("/", &Status) != 0) return {CannotLook("/", errno), std::nullopt};
  if (TPathDoubt Doubt = DoubtAboutFolder("/", Status)) return {Doubt, std::nullopt};
  std::deque<std::string> Names = NamesOf(Given);
  int Links = 0;
  // Folders below Current that are missing: making the path makes them,
  // this user's alone, and a ".." climbs out of them again.
  int Missing = 0;
  // Current is a folder already judged, named without any link in its
  // path, so its parent is the real one.
  while (!Names.empty()) {
    const std::string Name = std::move(Names.front());
    Names.pop_front();
    if (Name == "..") {
      if (Missing > 0)
        --Missing;
      else
        Current = Current.parent_path();
      continue;
    }
    if (Missing > 0) {
      ++Missing;
      continue;
    }
    const fs::path Next = Current / Name;
    if (::lstat(Next.c_str(), &Status) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return {CannotLook(Next.string(), errno), std::nullopt};
      // Only this user or root could put something there; but a ".." later
      // leads back to folders that are there, and they are judged.
      if (errno == ENOTDIR || std::find(Names.begin(), Names.end(), "..") == Names.end()) return {};
      Missing = 1;
      continue;
    }
    if (S_ISLNK(Status.st_mode)) {
      // Its owner may point it elsewhere, even in a sticky folder.
      if (TPathDoubt Doubt = DoubtAbout(TPathPart::Link, Next.string(), Status, false)) return {Doubt, std::nullopt};
      const std::optional<std::string> Target = LinkTarget(Next.string());
      if (!Target) return {CannotLook(Next.string(), errno), std::nullopt};
      if (++Links > kMaxLinks) return {CannotLook(Next.string(), ELOOP), std::nullopt};
      std::deque<std::string> Followed = NamesOf(*Target);
      Names.insert(Names.begin(), Followed.begin(), Followed.end());
      if (fs::path(*Target).is_absolute()) Current = "/";
      continue;
    }
    if (S_ISDIR(Status.st_mode)) {
      if (TPathDoubt Doubt = DoubtAboutFolder(Next.string(), Status)) return {Doubt, std::nullopt};
      Current = Next;
      continue;
    }
    // Anything but a folder ends the path; a name after it is nowhere.
    if (!Names.empty()) return {};
    return {{}, Status};
  }
  if (Missing > 0) return {};
  // The path ends in a folder, judged when the walk entered it.
  if (::lstat(Current.c_str(), &Status) != 0) return {CannotLook(Current.string(), errno), std::nullopt};
  return {{}, Status};
}
