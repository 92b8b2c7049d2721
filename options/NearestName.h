#pragma once
// "Did you mean ...?" for a mistyped name.
#include <string>
#include <vector>

// The name among Names that Word is a slip of: at most two letters added,
// left out or changed, and fewer than Word has. Empty when none is that
// close; of two as close, the first.
std::string NearestName(const std::string& Word, const std::vector<std::string>& Names);
