#pragma once
// The texts every front end shows of a port session: the step a driver call
// is at, and why a port did not open.
#include <string>

#include "Dispenser.h"
#include "PortDiagnosis.h"

// "waiting for the reply, attempt 2 of 3, 45 s left"
std::string StepText(const TWaitReport& Report);

// Why port PortNumber did not open, in one plain sentence: the reason
// Diagnosis found (ExplainOpenFailure) for the step at which OpenPort failed.
std::string OpenFailureText(unsigned PortNumber, TOpenFailure::TStep Step, const TPortDiagnosis& Diagnosis);
