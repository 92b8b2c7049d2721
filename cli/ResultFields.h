#pragma once
// What the burn-in makes of a decoded reply's figures, each taken by the
// role the command table gives its field.
#include <vector>

#include "CommandResult.h"

// True when a note count among the fields lies outside 0 to 99. Two ASCII
// digits never give such a figure: the reply passed its block check by
// chance, over noise, and none of its figures means anything.
bool FiguresMeaningless(const std::vector<TResultField>& Fields);

// Sums the fields of Role (the notes dispensed, say, of both cassettes).
long SumOf(const std::vector<TResultField>& Fields, TFigureRole Role);
