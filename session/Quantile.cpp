/*
 * Keeps a sorted histogram of times and reads quantiles off it. Add finds a time's step by binary
 * search, so FCounts must stay ordered; Coarsen and Quantile rely on that order too. FShift ties a
 * step to its microseconds in both Add and TimeOf.
 */
#include "Quantile.h"

#include <algorithm>
#include <cmath>

void TTimeQuantiles::Add(double Milliseconds) {
  const int64_t Step = std::max<int64_t>(0, std::llround(Milliseconds * 1000)) >> FShift;
  const auto At = std::lower_bound(FCounts.begin(), FCounts.end(), Step,
                                   [](const auto& Count, int64_t Wanted) { return Count.first < Wanted; });
  ++FTotal;
  if (At != FCounts.end() && At->first == Step) {
    ++At->second;
    return;
  }
  FCounts.insert(At, {Step, 1});
  if (FCounts.size() > kMaxCounts) Coarsen();
}

void TTimeQuantiles::Coarsen() {
  ++FShift;
  std::vector<std::pair<int64_t, uint64_t>> Halved;
  for (const auto& [Step, Count] : FCounts) {
    // The order puts steps that share a half side by side: 6 and 7 merge into 3.
    if (!Halved.empty() && Halved.back().first == Step >> 1)
      Halved.back().second += Count;
    else
      Halved.emplace_back(Step >> 1, Count);
  }
  FCounts = std::move(Halved);
}

double TTimeQuantiles::TimeOf(int64_t Step) const {
  // Step 5 at FShift 1 covers 10 and 11 microseconds, so it gives 0.0105 ms.
  const double Width = static_cast<double>(int64_t{1} << FShift);
  return (static_cast<double>(Step) * Width + (Width - 1) / 2) / 1000;
}

double TTimeQuantiles::Quantile(double Q) const {
  if (FTotal == 0) return 0;
  const double Rank = Q * static_cast<double>(FTotal - 1);
  const auto Below = static_cast<uint64_t>(std::floor(Rank));
  // The times at ranks Below and Below + 1 (the last rank stands in for one past it).
  double Low = 0, High = 0;
  uint64_t Passed = 0;
  for (auto Count = FCounts.begin(); Count != FCounts.end(); ++Count) {
    Passed += Count->second;
    if (Passed <= Below) continue;
    Low = TimeOf(Count->first);
    // With times 1 and 3 ms, Q 0.5 gives Rank 0.5: Low is 1, High is 3, the result 2.
    const bool NextHere = Passed > Below + 1 || std::next(Count) == FCounts.end();
    High = NextHere ? Low : TimeOf(std::next(Count)->first);
    break;
  }
  return Low + (High - Low) * (Rank - static_cast<double>(Below));
}
