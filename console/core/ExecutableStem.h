#pragma once
// The program's name as its boxes title it: the executable's file name up to
// its first full stop ("kesmar-console.exe" gives "kesmar-console"). Each
// window then cases it with its own library ("Kesmar-console").
#include <filesystem>

std::filesystem::path::string_type ExecutableStem(const std::filesystem::path& Executable);
