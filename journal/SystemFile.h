#pragma once
// The few file calls the journal and a saved log need, on the system's own
// descriptors (POSIX on Linux, the C runtime's on Windows), so that every
// failure comes with its errno.
#include <cstddef>
#include <filesystem>

// Creates Path, which must not exist yet, for writing; -1 and errno when it
// cannot. Appending: every write goes to the end.
int OpenNewFile(const std::filesystem::path& Path, bool Appending);
// Writes some of Bytes; the count written, or -1 and errno.
long WriteSome(int File, const char* Bytes, size_t Count);
// Writes all of Bytes, again after an interruption; false and errno when the
// system takes no more (ENOSPC when it took nothing and said nothing).
bool WriteAll(int File, const char* Bytes, size_t Count, size_t& Written);
// Hands what was written to the disk; false and errno when it cannot.
bool SyncFile(int File);
void CutTo(int File, long long Size);
void CloseFile(int File);
