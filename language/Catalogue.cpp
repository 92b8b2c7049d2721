#include "Catalogue.h"

#include <optional>
#include <utility>

namespace {

std::string_view Trimmed(std::string_view Line) {
  while (!Line.empty() && (Line.front() == ' ' || Line.front() == '\t')) Line.remove_prefix(1);
  while (!Line.empty() && (Line.back() == ' ' || Line.back() == '\t' || Line.back() == '\r')) Line.remove_suffix(1);
  return Line;
}

// The text of one quoted string, its escapes resolved; nothing when Quoted
// is not one whole quoted string.
std::optional<std::string> Unquoted(std::string_view Quoted) {
  if (Quoted.size() < 2 || Quoted.front() != '"' || Quoted.back() != '"') return std::nullopt;
  std::string Text;
  for (std::size_t At = 1; At + 1 < Quoted.size(); ++At) {
    char Char = Quoted[At];
    if (Char == '"') return std::nullopt;
    if (Char == '\\') {
      if (At + 2 >= Quoted.size()) return std::nullopt;
      switch (Quoted[++At]) {
        case 'n': Char = '\n'; break;
        case 't': Char = '\t'; break;
        case '"': Char = '"'; break;
        case '\\': Char = '\\'; break;
        default: return std::nullopt;
      }
    }
    Text += Char;
  }
  return Text;
}

// Flags, "fuzzy, c-format" say: fuzzy among them.
bool IsFuzzy(std::string_view Flags) {
  while (!Flags.empty()) {
    const std::size_t Comma = Flags.find(',');
    if (Trimmed(Flags.substr(0, Comma)) == "fuzzy") return true;
    Flags.remove_prefix(Comma == std::string_view::npos ? Flags.size() : Comma + 1);
  }
  return false;
}

}  // namespace

TCatalogue::TCatalogue(std::string_view Text) {
  enum class TField { None, Id, Str };
  TField Field = TField::None;
  std::string Id, Str;
  bool Broken = false;
  // Marked "#, fuzzy": a translation its translator has yet to review, which
  // gettext does not use either.
  bool Fuzzy = false;
  bool NextFuzzy = false;
  std::size_t IdLine = 0;
  // A second entry for the same text is reported, not taken: which of two
  // translations wins must not depend on the order the files are joined in.
  const auto Finish = [&] {
    if (Field == TField::Str && !Broken && !Fuzzy && !Id.empty() && !FEntries.emplace(Id, Str).second) {
      FProblems.push_back("line " + std::to_string(IdLine) + ": a second entry for \"" + Id + "\"");
    }
    Field = TField::None;
    Id.clear();
    Str.clear();
    Broken = false;
    Fuzzy = false;
  };

  std::size_t LineNumber = 0;
  while (!Text.empty()) {
    const std::size_t End = Text.find('\n');
    const std::string_view Line = Trimmed(Text.substr(0, End));
    Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
    ++LineNumber;
    if (Line.empty()) continue;
    if (Line.front() == '#') {
      // Comments stand before their entry, so the one before has ended.
      Finish();
      if (Line.starts_with("#,") && IsFuzzy(Line.substr(2))) NextFuzzy = true;
      continue;
    }

    std::string_view Quoted = Line;
    if (Line.starts_with("msgid ")) {
      Finish();
      Fuzzy = std::exchange(NextFuzzy, false);
      Field = TField::Id;
      IdLine = LineNumber;
      Quoted = Trimmed(Line.substr(6));
    } else if (Line.starts_with("msgstr ")) {
      if (Field != TField::Id) {
        FProblems.push_back("line " + std::to_string(LineNumber) + ": msgstr without its msgid");
        Broken = true;
      }
      Field = TField::Str;
      Quoted = Trimmed(Line.substr(7));
    } else if (Field == TField::None) {
      FProblems.push_back("line " + std::to_string(LineNumber) + ": neither msgid, msgstr nor a comment");
      continue;
    }
    const std::optional<std::string> Part = Unquoted(Quoted);
    if (!Part) {
      FProblems.push_back("line " + std::to_string(LineNumber) + ": not one quoted text");
      Broken = true;
      continue;
    }
    (Field == TField::Id ? Id : Str) += *Part;
  }
  Finish();
}

const std::string* TCatalogue::Find(std::string_view English) const {
  const auto Entry = FEntries.find(English);
  return Entry == FEntries.end() || Entry->second.empty() ? nullptr : &Entry->second;
}
