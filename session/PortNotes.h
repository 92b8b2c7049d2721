#pragma once
// The journal's notes of a port session, which the log's fixed lines leave
// out: where the port led at "Init" and whether it opened or why not, and
// the loss of its device. Every front end's journal has the same sentence
// for the same event; the facts come from the session, and nothing here
// opens a port.
#include <string>

#include "Journal.h"
#include "PortDiagnosis.h"

// The one note of an "Init": the port, where it led (the map entry and the
// device behind it) and the outcome, Why being OpenFailureText when it did
// not open.
void NoteInit(TJournal& Journal, unsigned PortNumber, const TPortDiagnosis& Where, bool Opened, const std::string& Why);

// Call once the open port's device is gone and the port has been closed; Why
// says how it showed ("the port hung up").
void NotePortGone(TJournal& Journal, unsigned PortNumber, const std::string& Why);
