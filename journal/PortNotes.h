#pragma once
// The journal's notes of the port: one "Init" (the port number, where it led
// (the map entry and the device behind it) and, when the port did not open,
// the system's reason, which the log's fixed texts leave out), and the loss of
// its device.
#include <string>

#include "Journal.h"

// Call after the driver's OpenPort of PortNumber, with its result.
void NoteInit(TJournal& Journal, unsigned PortNumber, bool Opened);

// Call once the open port's device is gone and the port has been closed; Why
// says how it showed ("the port hung up").
void NotePortGone(TJournal& Journal, unsigned PortNumber, const std::string& Why);
