#pragma once
// A catalogue of translations in the gettext PO layout a translator edits:
//
//   # comment
//   msgid "Port: not open"
//   msgstr "Порт: не открыт"
//
// A text may go on over several quoted lines, which are joined; \n, \t, \"
// and \\ stand for themselves. Placeholders {1}, {2}, ... mark the values a
// text is filled with; a translation may put them in any order.
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TCatalogue {
 public:
  // Reads Text; a line it cannot read is kept in Problems ("line 12: ...")
  // and the entry it belongs to is left out, as is a second entry for a text
  // already entered.
  explicit TCatalogue(std::string_view Text);

  // The translation of English, or null when there is none (or it is empty).
  const std::string* Find(std::string_view English) const;
  const std::map<std::string, std::string, std::less<>>& Entries() const { return FEntries; }
  const std::vector<std::string>& Problems() const { return FProblems; }

 private:
  std::map<std::string, std::string, std::less<>> FEntries;
  std::vector<std::string> FProblems;
};
