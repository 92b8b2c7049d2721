#pragma once
// Which note counts a dispense command takes: 1 to 60 from one cassette;
// 0 to 60 from each of both, not both 0.
#include <cstddef>
#include <cstdint>

#include "CommandTable.h"

// True when the device takes Upper and Lower for a command that takes Counts
// (the counts it does not take are not looked at).
bool CountsAccepted(TCountsTaken Counts, int32_t Upper, int32_t Lower);

// The bytes a frame's counts take: two digits for each count.
size_t CountBytes(TCountsTaken Counts);

// A count as it travels, two ASCII digits, tens first. Bytes that are not
// digits are not refused: they give values outside 0..99, as they were sent.
int32_t CountFromDigits(uint8_t Tens, uint8_t Units);
