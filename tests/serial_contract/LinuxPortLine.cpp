#include "LinuxPortLine.h"

#include <sys/wait.h>
#include <unistd.h>

#include "DeviceLineLinux.h"

TLinuxPortLine::TLinuxPortLine(std::unique_ptr<TPeerEnd> Peer, const std::string& DevicePath)
    : TRealTimeLine(std::move(Peer)) {
  FHome.MapPort(7, DevicePath);
}

TTolerance TLinuxPortLine::Tolerance() const {
  // poll never wakes early; the late side holds for a loaded machine and
  // still tells a read that waited out a time-out from one that did not.
  return {milliseconds(1), milliseconds(250)};
}

std::string TLinuxPortLine::OpenedElsewhere() {
  std::string Who;
  TLinuxSerialService OtherService;
  const THandle Other = OtherService.Open(PortName());
  if (Other != TSerialService::kInvalidHandle) Who = "another service in this program; ";
  const pid_t Child = ::fork();
  if (Child < 0) return Who + "no child process to try from";
  if (Child == 0) {
    TLinuxSerialService OtherProgram;
    ::_exit(OtherProgram.Open(PortName()) == TSerialService::kInvalidHandle ? 0 : 1);
  }
  int Status = 0;
  if (::waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) Who += "another program";
  return Who;
}

std::optional<TDeviceLine> TLinuxPortLine::DeviceLineOf(THandle Handle) {
  // The service's handle is the port's descriptor.
  return ReadDeviceLine(Handle);
}
