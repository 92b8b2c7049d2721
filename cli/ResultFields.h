#pragma once
// What the burn-in makes of a decoded reply's figures.
#include <string>
#include <vector>

#include "CommandResult.h"

// True when a note count among the fields lies outside 0 to 99. Two ASCII
// digits never give such a figure: the reply passed its block check by
// chance, over noise, and none of its figures means anything.
bool FiguresMeaningless(const std::vector<TResultField>& Fields);

// Sums the fields whose name ends with Suffix ("dispensed", "rejected").
long SumOf(const std::vector<TResultField>& Fields, const std::string& Suffix);
