#pragma once
// The "Журнал" menu, apart from any window library: the save dialog's title
// and proposed file, the folder box's title, what a saved log holds, and the
// save itself. The titles are shown in the language in use (Tr).
#include <filesystem>
#include <string>

#include "Translate.h"

inline constexpr const char* kSaveLogTitle = TrLater("Save the log as");
// The box that shows the journal's folder where no program opens it.
inline constexpr const char* kJournalFolderTitle = TrLater("Journal folder");
// Proposed in the operator's home folder.
inline constexpr const char* kSavedLogName = "kesmar-log.txt";

// The log as the window shows it (UTF-8, lines ended by "\n" or "\r\n"), as
// the saved file holds it: UTF-8, every line ended as the system's text files
// end theirs (kLineEnd: "\r\n" in the Windows build, "\n" elsewhere).
std::string SavedLogText(const std::string& Shown);

// Saves the log the window shows to Path, whole or not at all: a failed save
// leaves an existing file as it was. Throws std::runtime_error with the
// sentence the error box shows, in the language in use.
void SaveLog(const std::filesystem::path& Path, const std::string& Shown);
