#pragma once
// A file written whole or not at all.
#include <filesystem>
#include <string_view>

// Replaces the file at Path with Bytes: written aside in the same folder,
// handed to the disk, then put in place in one step, with the permissions
// the old file had. A failure at any step leaves an existing file as it was
// and nothing aside. Through a symbolic link, the file it points to is
// replaced and the link stays. Throws std::system_error with the reason.
void WriteWholeFile(const std::filesystem::path& Path, std::string_view Bytes);
