#pragma once
// The texts every front end shows of a port session: the step a driver call
// is at, how a command ended, and why a port did not open.
#include <string>

#include "Dispenser.h"
#include "PortDiagnosis.h"

// "waiting for the reply, attempt 2 of 3, 45 s left"
std::string StepText(const TWaitReport& Report);

// How a command ended, in a few words: "no good reply after 3 attempts".
std::string CommandEndText(TCommandOutcome Outcome);

// Why port PortNumber did not open, in one plain sentence: the reason
// Diagnosis found (ExplainOpenFailure) for the step at which OpenPort failed.
std::string OpenFailureText(unsigned PortNumber, TOpenFailure::TStep Step, const TPortDiagnosis& Diagnosis);
