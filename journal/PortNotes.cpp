#include "PortNotes.h"

#include "PortDiagnosis.h"

namespace {

// "/home/op/.config/tovrin-kesmar/ports/com2 -> /dev/pts/5", "/dev/ttyS1",
// or the path and "leads nowhere".
std::string Route(const TPortDiagnosis& Port) {
  if (Port.Device.empty()) return Port.Path + " (leads nowhere)";
  if (Port.Device == Port.Path) return Port.Path;
  return Port.Path + " -> " + Port.Device;
}

}  // namespace

void NoteInit(TJournal& Journal, unsigned PortNumber, bool Opened) {
  const std::string Port = "Init COM" + std::to_string(PortNumber) + ": ";
  // There is no port 0 and no device to name: the driver refused the number.
  if (PortNumber == 0) {
    Journal.Note(Port + "no port number given, nothing opened");
    return;
  }
  if (Opened) {
    Journal.Note(Port + Route(DescribePort(PortNumber)) + ", opened");
    return;
  }
  // Opened again only to tell why: the driver's own line says no more than
  // that it failed.
  const TPortDiagnosis Why = DiagnosePort(PortNumber);
  Journal.Note(Port + Route(Why) + ", not opened: " + (Why.Reason.empty() ? "no reason given" : Why.Reason));
}

void NotePortGone(TJournal& Journal, unsigned PortNumber, const std::string& Why) {
  Journal.Note("COM" + std::to_string(PortNumber) + ": the device is gone (" + Why + "), the port is closed");
}
