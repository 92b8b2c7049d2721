#pragma once
// Runs one driver call at a time on a worker thread while the window's thread
// waits for it, handling events meanwhile. The window keeps painting and
// shows the driver's log lines as they come, also through a three-minute
// wait. Clicks and keys made meanwhile are dropped, not replayed once the
// call returns: an impatient second click on "UpperDisp" must not dispense
// again later. A request to close the window while a call runs is held back
// and carried out once the call has returned.
#include <QObject>
#include <functional>

class QWidget;

class TCommandRunner : public QObject {
 public:
  explicit TCommandRunner(QWidget& Window);

  bool Busy() const { return FBusy; }
  // Runs Call to its end and rethrows, on the window's thread, whatever it
  // raised. Refused (returns at once) while another call runs.
  void Run(const std::function<void()>& Call);
  // Closes the window if that was asked for while a call ran.
  void CloseIfRequested();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QWidget& FWindow;
  bool FBusy = false;
  bool FCloseRequested = false;
};
