#include "PortProblem.h"

#include "PortDiagnosis.h"

std::string WhyPortWillNotOpen(unsigned Port) {
  const TPortDiagnosis Diagnosis = DiagnosePort(Port);
  // The driver failed to open it a moment ago; a diagnosis that now finds
  // nothing wrong means it was freed meanwhile.
  if (Diagnosis.Reason.empty()) return "COM" + std::to_string(Port) + " opens now; it may have been in use a moment ago";
  return Diagnosis.Reason;
}
