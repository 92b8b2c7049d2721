#pragma once
// kesmar-cli burn-in: the sequence over and over on every port at once, one
// driver per port on a thread of its own, each port with its own journal.
#include <iosfwd>

#include "BurnInPlan.h"

// Runs the plan: progress to Err, the summary to Out; the exit status.
int RunBurnIn(const TBurnInPlan& Plan, std::ostream& Out, std::ostream& Err);
