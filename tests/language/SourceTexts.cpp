/*
 * Source files are searched as plain text, without a C++ parser, for calls of Tr and TrLater whose
 * argument starts with a string literal. TextsUnder walks the folders and hands each source file
 * to TextsOfSource, which finds the calls and has Literal decode the pieces. Literal and
 * SkipBlanks share one position, At, which they move forward through the source.
 */
#include "SourceTexts.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

// The cast matters because isalnum is undefined for negative values, which bytes of UTF-8 text can
// be where char is signed.
bool IsNamePart(char Char) { return std::isalnum(static_cast<unsigned char>(Char)) != 0 || Char == '_'; }

void SkipBlanks(std::string_view Source, std::size_t& At) {
  while (At < Source.size() && std::isspace(static_cast<unsigned char>(Source[At])) != 0) ++At;
}

// One literal at At ("..." or R"d(...)d"), At moved past it.
std::optional<std::string> Literal(std::string_view Source, std::size_t& At) {
  // For R"d(a)d" the characters between the opening quote and the bracket give d, so the text runs
  // up to )d" and quotes or backslashes inside it are kept as they are.
  if (Source.substr(At).starts_with("R\"")) {
    const std::size_t Open = Source.find('(', At);
    if (Open == std::string_view::npos) return std::nullopt;
    std::string Close = ")";
    Close.append(Source.substr(At + 2, Open - At - 2)).append("\"");
    const std::size_t End = Source.find(Close, Open);
    if (End == std::string_view::npos) return std::nullopt;
    At = End + Close.size();
    return std::string(Source.substr(Open + 1, End - Open - 1));
  }
  // At stays where it was, and the empty result ends the caller's joining loop.
  if (At >= Source.size() || Source[At] != '"') return std::nullopt;
  std::string Text;
  for (++At; At < Source.size() && Source[At] != '"'; ++At) {
    char Char = Source[At];
    if (Char == '\\' && At + 1 < Source.size()) {
      switch (Source[++At]) {
        case 'n': Char = '\n'; break;
        case 't': Char = '\t'; break;
        default: Char = Source[At];
      }
    }
    Text += Char;
  }
  ++At;
  return Text;
}

}  // namespace

std::vector<TSourceText> TextsOfSource(const std::string& Source, const std::string& Name) {
  std::vector<TSourceText> Texts;
  // Each call name gets its own pass, so texts from Tr come before those from TrLater, whatever
  // their order in the source.
  for (const std::string_view Call : {"Tr(", "TrLater("}) {
    for (std::size_t Found = Source.find(Call); Found != std::string::npos; Found = Source.find(Call, Found + 1)) {
      // Skips longer names that merely end in the call's name, such as MyTr(.
      if (Found > 0 && IsNamePart(Source[Found - 1])) continue;
      std::size_t At = Found + Call.size();
      SkipBlanks(Source, At);
      std::optional<std::string> Text;
      // Adjacent literals are one text, as the compiler joins them.
      for (std::optional<std::string> Part; (Part = Literal(Source, At)); SkipBlanks(Source, At)) {
        Text = Text.value_or("") + *Part;
      }
      // An argument that is no literal, as in Tr(Row.Help), has no text to read here.
      if (!Text) continue;
      // Newlines before the call plus one, so a call on the first line gives 1; literals on later
      // lines do not change it.
      const auto Line = 1 + std::count(Source.begin(), Source.begin() + static_cast<std::ptrdiff_t>(Found), '\n');
      Texts.push_back({*Text, Name + ":" + std::to_string(Line)});
    }
  }
  return Texts;
}

std::vector<TSourceText> TextsUnder(const std::filesystem::path& Root, const std::vector<std::string>& Folders) {
  std::vector<TSourceText> Texts;
  for (const std::string& Folder : Folders) {
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root / Folder)) {
      const std::string Extension = Entry.path().extension().string();
      if (!Entry.is_regular_file() || (Extension != ".cpp" && Extension != ".h")) continue;
      std::ifstream File(Entry.path(), std::ios::binary);
      // The extra parentheses keep this from being parsed as a function declaration.
      const std::string Source((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
      const std::string Name = std::filesystem::relative(Entry.path(), Root).generic_string();
      for (TSourceText& Text : TextsOfSource(Source, Name)) Texts.push_back(std::move(Text));
    }
  }
  return Texts;
}
