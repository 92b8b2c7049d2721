#pragma once
// A terminal the Linux serial service opens by a COM name, published in a
// temporary COM port map, with the peer at its far end.
#include <string>

#include "LinuxSerialService.h"
#include "RealTimeLine.h"
#include "TemporaryConfigHome.h"

class TLinuxPortLine : public TRealTimeLine {
 public:
  TSerialService& Service() override { return FService; }
  std::string PortName() const override { return "Com7:"; }
  TTolerance Tolerance() const override;
  // Another service in this program, and another program (as an ordinary
  // user when the tests run as one).
  std::string OpenedElsewhere() override;
  std::optional<TDeviceLine> DeviceLineOf(THandle Handle) override;

 protected:
  TLinuxPortLine(std::unique_ptr<TPeerEnd> Peer, const std::string& DevicePath);

 private:
  TTemporaryConfigHome FHome;
  TLinuxSerialService FService;
};
