#pragma once
// The check of a reply frame of Length bytes and the unpacking of its
// payload: the bytes between the three lead bytes and the last two.
#include <cstdint>

#include "Frame.h"

// True when the last of the Length bytes (Length >= 1) is the block check of
// all the others. Nothing else of the reply is compared.
bool ReplyCheckHolds(const TBuffer& Reply, uint8_t Length);

// Copies the payload of the Length-byte reply, Length - 5 bytes from index 3,
// to the start of Data and returns its length. A reply of 5 bytes or fewer
// has no payload: Data is left as it was and the length is 0.
uint8_t CopyPayload(const TBuffer& Reply, uint8_t Length, TBuffer& Data);
