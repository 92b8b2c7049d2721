#pragma once
#include <vector>

// The middle value (the mean of the two middle ones for an even count).
double Median(std::vector<double> Values);
