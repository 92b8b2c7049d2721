#pragma once
// Line settings in the terms of a Windows port's DCB, both ways. Pure: the
// caller reads and writes the port's state.
#include <windows.h>

#include "SerialService.h"

// Writes Settings into Dcb: baud rate, byte size, parity, stop bits and the
// whole word of flag bits. TLineFlag bits stand where the DCB keeps the same
// flags, so the word is copied as it is. Every other member (the XON/XOFF
// limits and characters, the error, end-of-file and event characters) keeps
// what the port reported.
void ApplyLineSettings(DCB& Dcb, const TLineSettings& Settings);

// The settings Dcb stands for.
TLineSettings LineSettingsOf(const DCB& Dcb);
