#pragma once
// What the file system tells about a path, in the forms messages use.
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// Where the symbolic link Path points, as written in it; nullopt when Path
// is no link.
std::optional<std::string> LinkTarget(const std::string& Path);

// Path with every link followed and no "." or ".."; empty when it leads nowhere.
std::string CanonicalPath(const std::string& Path);

// Path, then where each symbolic link on the way leads, link by link, as
// absolute paths: "com2", "/dev/ttyV0", "/dev/pts/3". The last is no link,
// or a link too many (a loop); it may not exist.
std::vector<std::string> PathsOnTheWay(const std::string& Path);

// The names of a user and a group, or their numbers when they have none.
std::string UserName(uid_t User);
std::string GroupName(gid_t Group);

// Permission bits as ls and chmod write them: "0700" becomes "700".
std::string OctalMode(mode_t Mode);

// Which file a path led to or a descriptor holds: the same file system and
// inode, and for a device node the same device.
struct TFileIdentity {
  dev_t FileSystem = 0;
  ino_t Inode = 0;
  dev_t Device = 0;
  bool operator==(const TFileIdentity&) const = default;
};
TFileIdentity IdentityOf(const struct stat& Status);
