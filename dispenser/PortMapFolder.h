#pragma once
// The COM port map belongs to its user alone: whoever can change an entry or
// a folder on its way decides which device the user's COM port opens.
#include <string>

// Makes the map folder and every missing folder above it for this user
// alone (0700, whatever the umask). Empty when done, otherwise why not.
std::string MakePortMapFolder(const std::string& Directory);

// Why another user could change what lies in Directory: a folder on its way
// (followed to where links lead) that belongs to another user than this one
// or root, or that others may write without the sticky bit that keeps
// them from renaming what is not theirs. Empty when no one else can.
std::string UnsafeMapFolderReason(const std::string& Directory);

// The same for a map entry: its folders, and the entry itself when it
// belongs to another user or, being no link, others may write it.
std::string UnsafeMapEntryReason(const std::string& Entry);
