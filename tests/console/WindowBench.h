#pragma once
// The console tests' bench: the real window, shown, over the virtual
// dispenser on a pseudo-terminal published as COM2 in a throw-away home
// (COM port map and journal), and port 255 mapped to a device that is gone,
// so that no test depends on the machine's own ports.
#include <QObject>
#include <QStringList>
#include <memory>

#include "PtyDispenserHost.h"
#include "TemporaryConfigHome.h"
#include "TestFormApp.h"

class TWindowBench : public QObject {
 protected:
  // For the test's init() and cleanup().
  void StartBench();
  void StopBench();

  // A window of its own, as a new run of the program makes it; the program
  // never destroys its driver, so DropWindow deletes the one it made.
  void MakeWindow();
  void DropWindow();

  QStringList LogLines() const;
  // "Init" with the port field's "2"; the test fails unless it opened.
  void OpenPortTwo();

  std::unique_ptr<TTemporaryConfigHome> FConfigHome;
  std::unique_ptr<TPtyDispenserHost> FDevice;
  std::unique_ptr<TForm1> FWindow;
};
