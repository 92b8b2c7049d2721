#include "LogFeed.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThread>

TLogFeed::TLogFeed(QPlainTextEdit& Memo) : QObject(&Memo), FMemo(Memo) {}

void TLogFeed::Add(const QString& Line) {
  bool First = false;
  {
    std::lock_guard Lock(FLock);
    FPending.append(Line);
    First = FPending.size() == 1;
  }
  if (QThread::currentThread() == thread())
    Flush();
  else if (First)
    // One flush is queued for as long as lines wait; it takes all of them.
    QMetaObject::invokeMethod(this, &TLogFeed::Flush, Qt::QueuedConnection);
}

void TLogFeed::Flush() {
  QStringList Lines;
  {
    std::lock_guard Lock(FLock);
    Lines.swap(FPending);
  }
  if (Lines.isEmpty()) return;
  FMemo.appendPlainText(Lines.join(QLatin1Char('\n')));
  // The newest line is on screen also when the operator had scrolled back.
  FMemo.verticalScrollBar()->setValue(FMemo.verticalScrollBar()->maximum());
}
