/*
 * Pairs each printed label with a lambda that makes one call on the driver it is handed and passes
 * on its bool. The benchmarks print their rows in this order.
 */
#include "BenchCommands.h"

const TBenchCommand kBenchCommands[7] = {
    {"GetStatus", [](TDispenser& Driver) { return Driver.GetStatus(); }},
    {"Purge", [](TDispenser& Driver) { return Driver.Purge(); }},
    {"TestLower", [](TDispenser& Driver) { return Driver.TestLower(); }},
    {"TestUpper", [](TDispenser& Driver) { return Driver.TestUpper(); }},
    {"DispenseUpper(1)", [](TDispenser& Driver) { return Driver.DispenseUpper(1); }},
    {"DispenseLower(1)", [](TDispenser& Driver) { return Driver.DispenseLower(1); }},
    {"DispenseUpperLower(1,1)", [](TDispenser& Driver) { return Driver.DispenseUpperLower(1, 1); }},
};
