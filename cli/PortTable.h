#pragma once
// The table of kesmar-cli ports: a line per COM port with its device, whether
// it exists, whether it may be opened, and who holds it when it is busy.
#include <iosfwd>

#include "PortDiagnosis.h"

void PrintPortTableHeader(std::ostream& Out);
// The port's line, and the reason beneath it when something stands in its way.
void PrintPortLine(const TPortDiagnosis& Port, std::ostream& Out);
