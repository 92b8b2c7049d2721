/*
 * Prints port diagnoses as fixed-width text rows, the header and the lines sharing the same column
 * widths, which must be changed together.
 */
#include "PortTable.h"

#include <cstdio>
#include <ostream>

namespace {

const char* YesNo(bool Value) { return Value ? "yes" : "no"; }

}  // namespace

void PrintPortTableHeader(std::ostream& Out) {
  char Header[256];
  std::snprintf(Header, sizeof Header, "%-7s %-32s %-7s %-9s %s", "port", "device", "exists", "may open", "busy");
  Out << Header << "\n";
}

void PrintPortLine(const TPortDiagnosis& Port, std::ostream& Out) {
  const bool Exists = !Port.Device.empty() && Port.Problem != TPortProblem::NoSuchDevice;
  const bool Busy = Port.Problem == TPortProblem::Busy;
  // A busy port still counts as one that may be opened: its row reads yes, yes, then yes with the
  // holder.
  const bool MayOpen = Port.Problem == TPortProblem::None || Busy;
  std::string Device = Port.Device.empty() ? "(leads nowhere)" : Port.Device;
  char Line[512];
  std::snprintf(Line, sizeof Line, "COM%-4u %-32s %-7s %-9s %s", Port.PortNumber, Device.c_str(), YesNo(Exists),
                Exists ? YesNo(MayOpen) : "-", Busy ? ("yes" + (Port.Holder.empty() ? "" : ", " + Port.Holder)).c_str() : (Exists && MayOpen ? "no" : "-"));
  Out << Line << "\n";
  // A busy port's reason is left out, since its row already says so.
  if (!Port.Reason.empty() && !Busy) Out << "        " << Port.Reason << "\n";
}

