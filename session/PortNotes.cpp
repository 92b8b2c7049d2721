#include "PortNotes.h"

#include "ComPortName.h"
#include "Translate.h"

namespace {

// "Init" is the command's own word, kept as the log shows it.
std::string InitOf(unsigned PortNumber) { return "Init COM" + std::to_string(PortNumber) + ": "; }

// "/home/op/.config/tovrin-kesmar/ports/com2 -> /dev/pts/5", "/dev/ttyS1",
// or the path and "leads nowhere".
std::string Route(const TPortDiagnosis& Port) {
  if (Port.Device.empty()) return Tr("{1} (leads nowhere)", {Port.Path});
  if (Port.Device == Port.Path) return Port.Path;
  return Port.Path + " -> " + Port.Device;
}

}  // namespace

void NoteInit(TJournal& Journal, unsigned PortNumber, const TPortDiagnosis& Where, bool Opened,
              const std::string& Why) {
  // There is no port 0 and no device to name: the driver refused the number.
  if (PortNumber == 0) {
    Journal.Note(InitOf(PortNumber) + Tr("no port number given, nothing opened"));
    return;
  }
  if (!Opened) {
    Journal.Note(InitOf(PortNumber) + Tr("{1}, not opened: {2}", {Route(Where), Why}));
    return;
  }
  // A port that opened leads somewhere, even where the system names no
  // device behind it (Wine's COM ports): say so as the status line does.
  Journal.Note(InitOf(PortNumber) +
               (Where.Device.empty() ? Tr("{1} open", {ComPortLabel(PortNumber)}) : Tr("{1}, opened", {Route(Where)})));
}

void NotePortGone(TJournal& Journal, unsigned PortNumber, const std::string& Why) {
  Journal.Note(Tr("{1}: the device is gone ({2}), the port is closed", {ComPortLabel(PortNumber), Why}));
}
