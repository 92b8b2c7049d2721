/*
 * Sets the driver up on borrowed or owned serial and clock objects, closes the port at destruction
 * and hands reports to callbacks that may be unset.
 */
#include "Dispenser.h"

#include "PlatformSerialService.h"
#include "SystemClock.h"

TDispenser::TDispenser() : TDispenser(MakePlatformSerialService(), std::make_unique<TSystemClock>()) {}

TDispenser::TDispenser(TSerialService& Service, TClock& Clock) : FService(Service), FClock(Clock) {}

// The owning pointers are declared before the references, so they are filled before being
// dereferenced here.
TDispenser::TDispenser(std::unique_ptr<TSerialService> Service, std::unique_ptr<TClock> Clock)
    : FOwnedService(std::move(Service)),
      FOwnedClock(std::move(Clock)),
      FService(*FOwnedService),
      FClock(*FOwnedClock) {}

TDispenser::~TDispenser() { ClosePort(); }

void TDispenser::Notify(int32_t Code, const std::string& Text) {
  if (OnMessage) OnMessage(Code, Text);
}

void TDispenser::ReportStep(TDriverStep Step, int Number, int Of, double SecondsLeft) {
  if (OnWait) OnWait({Step, Number, Of, SecondsLeft});
}

void TDispenser::ClearResponse() {
  // SendFrame relies on these zeros: when no answer byte comes, it returns 0.
  FResponse.fill(0);
  FResponseLength = 0;
}
