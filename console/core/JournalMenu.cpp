/*
 * Turns the shown log into file text and writes it in one call, rewording a system error as one
 * translated sentence with path and cause.
 */
#include "JournalMenu.h"

#include <stdexcept>
#include <system_error>

#include "LineEnd.h"
#include "Translate.h"
#include "WholeFile.h"

namespace {

std::string Utf8(const std::filesystem::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

}  // namespace

std::string SavedLogText(const std::string& Shown) {
  std::string Text;
  Text.reserve(Shown.size() + Shown.size() / 16 + 2);
  for (size_t Index = 0; Index < Shown.size(); ++Index) {
    // Drops only the "\r" of a pair: "a\r\nb" gets one line end, while a lone "\r" is kept.
    if (Shown[Index] == '\r' && Index + 1 < Shown.size() && Shown[Index + 1] == '\n') continue;
    if (Shown[Index] == '\n')
      Text += kLineEnd;
    else
      Text += Shown[Index];
  }
  // Added whatever the text ends with, so an empty log gives one line end.
  Text += kLineEnd;
  return Text;
}

void SaveLog(const std::filesystem::path& Path, const std::string& Shown) {
  try {
    WriteWholeFile(Path, SavedLogText(Shown));
  } catch (const std::system_error& Error) {
    throw std::runtime_error(Tr("Could not save the log to {1}: {2}", {Utf8(Path), Error.code().message()}));
  }
}
