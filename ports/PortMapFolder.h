#pragma once
// The COM port map belongs to its user alone: whoever can change an entry or
// a folder on its way decides which device the user's COM port opens.
#include <sys/stat.h>

#include <optional>
#include <string>

// Makes the map folder and every missing folder above it for this user
// alone (0700, whatever the umask). Empty when done, otherwise why not.
std::string MakePortMapFolder(const std::string& Directory);

// Why another user could change what lies in Directory: a folder on its way,
// as given and where the links on it lead, that belongs to another user
// than this one or root, or that others may write without the sticky bit
// that keeps them from renaming what is not theirs; a link on its way that
// belongs to another user. Empty when no one else can (PrivatePath.h).
std::string UnsafeMapFolderReason(const std::string& Directory);

// The same for a map entry: its folders, and the entry itself when it
// belongs to another user or, being no link, others may write it. What
// the entry leads to is not looked at: enough to replace it.
std::string UnsafeMapEntryReason(const std::string& Entry);

// What judging a map entry found.
struct TMapEntryJudgement {
  std::string Refusal;               // why another user could change where it leads; empty when no one can
  std::optional<struct stat> Leads;  // the device it led to then; nullopt when it led nowhere
};

// Judges a map entry to open it: as UnsafeMapEntryReason, and the way its
// link leads, every folder and link on it.
TMapEntryJudgement JudgeMapEntry(const std::string& Entry);
