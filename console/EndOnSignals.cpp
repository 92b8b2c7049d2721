#include "EndOnSignals.h"

#include <signal.h>

#include "DeviceLockFile.h"

namespace {

void OnSignal(int Signal) {
  RemoveKeptLockFiles();
  // SA_RESETHAND has put the default back: raised again, the signal ends the
  // process as it would have without the handler.
  ::raise(Signal);
}

}  // namespace

void EndOnSignals() {
  struct sigaction Action {};
  Action.sa_handler = OnSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESETHAND;
  for (int Signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(Signal, &Action, nullptr);
}
