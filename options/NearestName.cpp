/*
 * Picks the known name with the smallest edit distance to the typed word, each closer name
 * lowering the bar for the rest.
 */
#include "NearestName.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr size_t kMostSlips = 2;

// Letters added, left out or changed to make one word the other.
size_t Slips(const std::string& From, const std::string& To) {
  // One row of the edit table is enough: Row[j] is the cost of turning the letters of From read so
  // far into the first j of To.
  std::vector<size_t> Row(To.size() + 1);
  std::iota(Row.begin(), Row.end(), size_t{0});
  for (size_t i = 1; i <= From.size(); ++i) {
    size_t Diagonal = Row[0];
    Row[0] = i;
    for (size_t j = 1; j <= To.size(); ++j) {
      const size_t Above = Row[j];
      Row[j] = std::min({Row[j] + 1, Row[j - 1] + 1, Diagonal + (From[i - 1] == To[j - 1] ? 0 : 1)});
      Diagonal = Above;
    }
  }
  return Row.back();
}

}  // namespace

std::string NearestName(const std::string& Word, const std::vector<std::string>& Names) {
  std::string Nearest;
  // The comparison below is strict, so this starts one above the limit: a word of two letters
  // allows one slip, an empty word matches nothing.
  size_t Fewest = std::min(kMostSlips + 1, Word.size());
  for (const std::string& Name : Names)
    if (const size_t Count = Slips(Word, Name); Count < Fewest) {
      Fewest = Count;
      Nearest = Name;
    }
  return Nearest;
}
