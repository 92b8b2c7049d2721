#pragma once
// One named command on a port session, judged from the driver's reports.
#include "CommandRecord.h"
#include "PortSession.h"

// Runs Word on the session's driver and judges it. A failure the driver
// raises (only the raw read raises) is judged, never passed on.
TCommandRecord RunJudged(TPortSession& Session, const TCommandWord& Word);
