#pragma once
// The journal's entries as the session tests compare them.
#include <fstream>
#include <string>
#include <vector>

#include "Journal.h"

// The journal's lines after their time stamps, in order: a note keeps its "# ".
inline std::vector<std::string> JournalEntries(const TJournal& Journal) {
  std::vector<std::string> Found;
  std::ifstream File(Journal.Path());
  constexpr size_t kStamp = sizeof("2026-12-15 09:31:22.045");
  for (std::string Line; std::getline(File, Line);) Found.push_back(Line.substr(kStamp));
  return Found;
}
