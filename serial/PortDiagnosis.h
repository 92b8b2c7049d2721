#pragma once
// Why a COM port number can or cannot be opened, in words an operator can
// act on: where the number leads, and what stands in the way. Portable: each
// system's serial layer gives its own implementation.
#include <string>

#include "SerialService.h"

enum class TPortProblem { None, NoSuchDevice, PermissionDenied, Busy, NotASerialDevice, Refused, Other };

struct TPortDiagnosis {
  unsigned PortNumber = 0;
  std::string Path;      // what was tried: the map entry, or the fallback device
  bool FromMap = false;  // Path is the map entry
  std::string Device;    // where Path leads (canonical device path), empty when it leads nowhere
  TPortProblem Problem = TPortProblem::None;
  int Error = 0;       // errno of the failing step, 0 when none
  std::string Holder;  // who holds a busy port, e.g. "kesmar-console (pid 4242)", when the system tells; else empty
  // A program of another user that may have an openable port open: this
  // user cannot see its descriptors, but its command line names the port.
  std::string MayBeHeldBy;
  // One plain line (control characters escaped): what is wrong and the
  // remedy, or who may be using a port that opens; else empty.
  std::string Reason;
};

// Where port PortNumber leads, without opening it: the problems that show
// without an open (a refused map entry, a missing device, a file or folder
// that is no device).
TPortDiagnosis DescribePort(unsigned PortNumber);

// Opens and closes port PortNumber exactly as the driver would, and says why
// it cannot.
TPortDiagnosis DiagnosePort(unsigned PortNumber);

// Why port PortNumber did not open, from the error its open kept (the
// serial service's LastOpenError): what DiagnosePort says, without opening
// the port again. An empty Failure finds nothing wrong beyond DescribePort's.
TPortDiagnosis ExplainOpenFailure(unsigned PortNumber, const TOpenError& Failure);
