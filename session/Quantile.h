#pragma once
// Command times, counted by the microsecond instead of kept one by one: a
// burn-in of any length keeps its median and 99th percentile in at most
// kMaxCounts counts, however many commands come. Rounding a time to its
// microsecond moves a quantile by half a microsecond at most, far below the
// hundredth of a millisecond the summary shows. A port's times cluster
// within a few milliseconds; only times spread over more different
// microseconds than there are counts are counted in steps of 2, 4, ...
// microseconds, which moves a quantile by half a step at most (up to steps
// of 8, still within the summary's hundredth).
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class TTimeQuantiles {
 public:
  static constexpr std::size_t kMaxCounts = 16384;

  void Add(double Milliseconds);
  // The q-quantile (0 to 1) of the times, in milliseconds, interpolated
  // between the two nearest ranks, so that 0.5 is the usual median; 0 for
  // no times.
  double Quantile(double Q) const;

 private:
  // The time the count at Step stands for, in milliseconds: the middle of its step.
  double TimeOf(int64_t Step) const;
  // Halves the counts, each step twice as long.
  void Coarsen();

  std::vector<std::pair<int64_t, uint64_t>> FCounts;  // by step, in order
  int FShift = 0;                                     // a step is 2^FShift microseconds
  uint64_t FTotal = 0;
};
