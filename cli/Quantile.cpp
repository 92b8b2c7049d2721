/*
 * Finds the values on either side of the wanted rank without sorting the whole set, then
 * interpolates.
 */
#include "Quantile.h"

#include <algorithm>
#include <cmath>

double Quantile(std::vector<double> Values, double Q) {
  if (Values.empty()) return 0;
  const double Rank = Q * static_cast<double>(Values.size() - 1);
  const auto Below = static_cast<size_t>(std::floor(Rank));
  const size_t Above = std::min(Below + 1, Values.size() - 1);
  // Nothing after Below is now smaller than it, so the least of the tail is the next rank. For 4,
  // 1, 3, 2 and Q 0.5: Rank 1.5, Low 2, High 3, result 2.5.
  std::nth_element(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(Below), Values.end());
  const double Low = Values[Below];
  const double High =
      Above == Below ? Low : *std::min_element(Values.begin() + static_cast<std::ptrdiff_t>(Above), Values.end());
  return Low + (High - Low) * (Rank - static_cast<double>(Below));
}
