/*
 * Diagnoses one port and prints its path, the device behind it when that differs, and the verdict,
 * which also decides the exit status.
 */
#include "PortsReport.h"

#include <ostream>

#include "ExitStatus.h"
#include "PortDiagnosis.h"
#include "Translate.h"

int CheckPort(unsigned Port, std::ostream& Out) {
  const TPortDiagnosis Diagnosis = DiagnosePort(Port);
  Out << "COM" << Port << ": " << Diagnosis.Path;
  if (!Diagnosis.Device.empty() && Diagnosis.Device != Diagnosis.Path) Out << " -> " << Diagnosis.Device;
  Out << "\n";
  if (Diagnosis.Problem == TPortProblem::None) {
    Out << Tr("It opens as the driver opens it: ready for Init.") << "\n";
    // The port opened, yet something may still hold it: the reason is printed as a warning and the
    // status stays good.
    if (!Diagnosis.MayBeHeldBy.empty()) Out << Diagnosis.Reason << "\n";
    return ExitStatus::kGood;
  }
  Out << Diagnosis.Reason << "\n";
  return ExitStatus::kPortNotOpened;
}
