#pragma once
// The q-quantile (0 to 1) of a set of values, interpolated between the two
// nearest ranks, so that 0.5 is the usual median; 0 for no values.
#include <vector>

double Quantile(std::vector<double> Values, double Q);
