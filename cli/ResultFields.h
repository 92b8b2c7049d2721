#pragma once
// The figures of a decoded result line as numbers, so that programs reading
// the JSON output need not parse the texts: "306 : Upper bills. Withdraw:5
// Dispensed:5 Rejected:0" gives withdraw 5, dispensed 5, rejected 0.
#include <cstdint>
#include <string>
#include <vector>

struct TResultField {
  std::string Name;
  long Value = 0;
  bool operator==(const TResultField&) const = default;
};

// The fields of a result line (codes 303 to 310), in the order the line shows
// them; empty for every other code and for a line whose figures do not read.
std::vector<TResultField> ResultFields(int32_t Code, const std::string& Text);

// True when a note count among the fields lies outside 0 to 99. Two ASCII
// digits never give such a figure: the reply passed its block check by
// chance, over noise, and none of its figures means anything.
bool FiguresMeaningless(const std::vector<TResultField>& Fields);

// Sums the fields whose name ends with Suffix ("dispensed", "rejected").
long SumOf(const std::vector<TResultField>& Fields, const std::string& Suffix);
