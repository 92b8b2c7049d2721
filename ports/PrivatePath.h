#pragma once
// Whether a path is this user's alone: whether anyone but this user and root
// could change where it leads. Whoever may write a folder on the way, or owns
// a folder or link there, can put another file in the place of the one meant,
// at any moment, including between a check and an open.
#include <sys/stat.h>

#include <optional>
#include <string>

// Why a path is not this user's alone, as a clause a message goes on with.
struct TPathDoubt {
  enum class TKind { None, Foreign, OthersMayWrite, CannotLook };
  TKind Kind = TKind::None;
  // "the folder /srv belongs to bob", "other users may change the folder
  // /srv (mode 777); make it yours alone with: chmod go-w /srv", "cannot
  // look at /srv: Permission denied"; empty when no one else could.
  std::string Clause;

  explicit operator bool() const { return Kind != TKind::None; }
};

// What the thing a doubt is about is to the path: each has its own sentences.
enum class TPathPart { Folder, Link, Entry };

// The doubt about the Part at Path, found with lstat as Status: it belongs
// to a user other than this one or root, or (when CheckMode, and for a
// folder or an entry) its group or others may write it.
TPathDoubt DoubtAbout(TPathPart Part, const std::string& Path, const struct stat& Status, bool CheckMode);

// What walking a path found.
struct TPathWalk {
  TPathDoubt Doubt;
  // What the path leads to, its links followed (lstat of the last step);
  // nullopt when nothing is there or the walk stopped at a doubt.
  std::optional<struct stat> Leads;
};

// Walks Path as given, one name at a time, following links where they lead
// and judging everything the walk depends on: every folder it passes through
// (its owner, and who may write it unless it has the sticky bit that keeps
// others from renaming what is not theirs, as /tmp has) and every link (its
// owner). What the path finally leads to is not judged: a device belongs to
// whoever the system gives it to. A name that is missing ends the walk
// without a doubt: the folder that would hold it is already judged, so only
// this user or root could put something there; unless a ".." follows, which
// climbs out of what is missing (as making the folders on the way does) and
// goes on through folders that are there. A relative Path starts in the
// working folder.
TPathWalk WalkPrivatePath(const std::string& Path);
