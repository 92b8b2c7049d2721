#include "CommandRunner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QWidget>
#include <exception>
#include <thread>
#include <utility>

#include "ErrorBox.h"
#include "StopQuestion.h"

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
    case QEvent::TabletMove: return true;
    default: return false;
  }
}

}  // namespace

TCommandRunner::TCommandRunner(QWidget& Window, std::function<void()> Abandon)
    : QObject(&Window), FWindow(Window), FAbandon(std::move(Abandon)) {
  Window.installEventFilter(this);
}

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
    QMetaObject::invokeMethod(
        this, [&Finished] { Finished = true; }, Qt::QueuedConnection);
  });
  // Every event passes the filter below while the call runs, so user input is
  // seen and dropped here instead of waiting in the queue until afterwards.
  QCoreApplication::instance()->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  if (FLog != nullptr) FLog->setReadOnly(true);
  // Not a local QEventLoop: once the application has been told to exit, a new
  // one returns at once without handling events, and the end of the call
  // would never be seen. The exit takes effect when the call has returned.
  while (!Finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  Worker.join();
  // Between calls the operator may type into the log again.
  if (FLog != nullptr) FLog->setReadOnly(false);
  QApplication::restoreOverrideCursor();
  QCoreApplication::instance()->removeEventFilter(this);
  FBusy = false;
  if (Failure) std::rethrow_exception(Failure);
}

bool TCommandRunner::TakeCloseRequest() { return std::exchange(FCloseRequested, false); }

// Input for the window's own controls is held back, the log's excepted.
// Other windows (the question below, the log's context menu) take theirs;
// objects that are no widget pass it on to the widget it is for, which is
// looked at then. No shortcut belongs to the log.
bool TCommandRunner::HeldBack(QObject* Target, QEvent::Type Type) const {
  if (Type == QEvent::Shortcut) return true;
  auto* Widget = qobject_cast<QWidget*>(Target);
  if (Widget == nullptr || (Widget != &FWindow && !FWindow.isAncestorOf(Widget))) return false;
  return FLog == nullptr || (Widget != FLog && !FLog->isAncestorOf(Widget));
}

void TCommandRunner::AskToAbandon() {
  const QString Text = QString::fromStdString(StopQuestionText());
  const auto Answer =
      QMessageBox::question(&FWindow, ApplicationTitle(), Text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  // The call may have ended while the question was open; the stop then holds
  // for nothing but this close.
  if (Answer != QMessageBox::Yes) return;
  FCloseRequested = true;
  FAbandon();
}

bool TCommandRunner::eventFilter(QObject* Watched, QEvent* Event) {
  if (FBusy && IsUserInput(Event->type()) && HeldBack(Watched, Event->type())) return true;
  if (Watched == &FWindow && Event->type() == QEvent::Close && FBusy) {
    Event->ignore();
    if (!FCloseRequested) AskToAbandon();
    return true;
  }
  return QObject::eventFilter(Watched, Event);
}
