#pragma once
// The local wall clock of a Windows machine in the driver's terms.
#include <windows.h>

// Days (and fractions of a day, to the millisecond) from 1899-12-30 00:00
// to the moment Time names.
double DaysSince18991230(const SYSTEMTIME& Time);
