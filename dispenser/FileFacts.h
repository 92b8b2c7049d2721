#pragma once
// What the file system tells about a path, in the forms messages use.
#include <sys/types.h>

#include <optional>
#include <string>

// Where the symbolic link Path points, as written in it; nullopt when Path
// is no link.
std::optional<std::string> LinkTarget(const std::string& Path);

// Path with every link followed and no "." or ".."; empty when it leads nowhere.
std::string CanonicalPath(const std::string& Path);

// The names of a user and a group, or their numbers when they have none.
std::string UserName(uid_t User);
std::string GroupName(gid_t Group);

// Permission bits as ls and chmod write them: "0700" becomes "700".
std::string OctalMode(mode_t Mode);
