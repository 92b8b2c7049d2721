#pragma once
// The journal's note of one "Init": the port number, where it led (the map
// entry and the device behind it) and, when the port did not open, the
// system's reason, which the log's fixed texts leave out.
#include "Journal.h"

// Call after the driver's OpenPort of PortNumber, with its result.
void NoteInit(TJournal& Journal, unsigned PortNumber, bool Opened);
