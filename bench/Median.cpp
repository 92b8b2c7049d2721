/*
 * Sorts its own copy, leaving the caller's order alone; an empty list gives 0.
 */
#include "Median.h"

#include <algorithm>

double Median(std::vector<double> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const size_t Middle = Values.size() / 2;
  return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}
