#pragma once
// Runs one driver call at a time on a worker thread while the window's thread
// waits for it, handling events meanwhile. The window keeps painting and
// shows the driver's log lines as they come, also through a three-minute
// wait. Clicks and keys made meanwhile on the window's controls are dropped,
// not replayed once the call returns: an impatient second click on
// "UpperDisp" must not dispense again later. The log alone still takes them,
// read-only: it scrolls, selects and copies, and takes no typing until the
// call ends. Closing the window while a call runs asks whether to give the
// call up; given up, it is told to stop and the window closes once it has.
#include <QEvent>
#include <QObject>
#include <functional>

class QPlainTextEdit;
class QWidget;

class TCommandRunner : public QObject {
 public:
  // Abandon tells the running call to stop; it is called on the window's
  // thread while the call runs.
  TCommandRunner(QWidget& Window, std::function<void()> Abandon);

  // The log that stays readable while a call runs.
  void KeepReadable(QPlainTextEdit& Log) { FLog = &Log; }

  bool Busy() const { return FBusy; }
  // Runs Call to its end and rethrows, on the window's thread, whatever it
  // raised. Refused (returns at once) while another call runs.
  void Run(const std::function<void()>& Call);
  // True, once, when the operator gave up the call that has ended to close
  // the window: the window closes now.
  bool TakeCloseRequest();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  bool HeldBack(QObject* Target, QEvent::Type Type) const;
  // Asks, in the language in use, whether to give the running call up.
  void AskToAbandon();

  QWidget& FWindow;
  std::function<void()> FAbandon;
  QPlainTextEdit* FLog = nullptr;
  bool FBusy = false;
  bool FCloseRequested = false;
};
