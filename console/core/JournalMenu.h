#pragma once
// The "Журнал" menu, apart from any window library: the save dialog's title
// and proposed file, what a saved log holds, and the save itself.
#include <filesystem>
#include <string>

inline constexpr const char* kSaveLogTitle = "Сохранить журнал как";
// Proposed in the operator's home folder.
inline constexpr const char* kSavedLogName = "kesmar-log.txt";

// The log as the window shows it (UTF-8, lines ended by "\n" or "\r\n"), as
// the saved file holds it: UTF-8, every line ended as the system's text files
// end theirs (kLineEnd: "\r\n" in the Windows build, "\n" elsewhere).
std::string SavedLogText(const std::string& Shown);

// Saves the log the window shows to Path, whole or not at all: a failed save
// leaves an existing file as it was. Throws std::runtime_error with the
// sentence the error box shows.
void SaveLog(const std::filesystem::path& Path, const std::string& Shown);
