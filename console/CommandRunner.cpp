#include "CommandRunner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QWidget>
#include <exception>
#include <thread>

namespace {

bool IsUserInput(QEvent::Type Type) {
  switch (Type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
      return true;
    default:
      return false;
  }
}

}  // namespace

TCommandRunner::TCommandRunner(QWidget& Window) : QObject(&Window), FWindow(Window) { Window.installEventFilter(this); }

void TCommandRunner::Run(const std::function<void()>& Call) {
  if (FBusy) return;
  FBusy = true;
  bool Finished = false;  // set on this thread, once every log line of the call is shown
  std::exception_ptr Failure;
  std::thread Worker([&] {
    try {
      Call();
    } catch (...) {
      Failure = std::current_exception();
    }
    // Queued behind every log line the call posted, so all of them are shown
    // before the wait ends, also when the call was over before it began.
    QMetaObject::invokeMethod(this, [&Finished] { Finished = true; }, Qt::QueuedConnection);
  });
  // Every event passes the filter below while the call runs, so user input is
  // seen and dropped here instead of waiting in the queue until afterwards.
  QCoreApplication::instance()->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  // Not a local QEventLoop: once the application has been told to exit, a new
  // one returns at once without handling events, and the end of the call
  // would never be seen. The exit takes effect when the call has returned.
  while (!Finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  Worker.join();
  QApplication::restoreOverrideCursor();
  QCoreApplication::instance()->removeEventFilter(this);
  FBusy = false;
  if (Failure) std::rethrow_exception(Failure);
}

void TCommandRunner::CloseIfRequested() {
  if (!FCloseRequested) return;
  FCloseRequested = false;
  FWindow.close();
}

bool TCommandRunner::eventFilter(QObject* Watched, QEvent* Event) {
  if (FBusy && IsUserInput(Event->type())) return true;
  if (Watched == &FWindow && Event->type() == QEvent::Close && FBusy) {
    FCloseRequested = true;
    Event->ignore();
    return true;
  }
  return QObject::eventFilter(Watched, Event);
}
