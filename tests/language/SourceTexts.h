#pragma once
// The texts the sources hand to Tr and TrLater as literals, read from the
// source files themselves, so that a test can hold them against the
// catalogue.
#include <filesystem>
#include <string>
#include <vector>

struct TSourceText {
  std::string Text;   // the literal's text, escapes resolved
  std::string Where;  // "cli/main.cpp:42"
};

// The texts of one source file's text; Where names it as Name.
std::vector<TSourceText> TextsOfSource(const std::string& Source, const std::string& Name);

// The texts of every .cpp and .h file under Root's folders Folders.
std::vector<TSourceText> TextsUnder(const std::filesystem::path& Root, const std::vector<std::string>& Folders);
