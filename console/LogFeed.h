#pragma once
// Brings log lines to the memo from whichever thread reports them. Lines
// that arrive while the window is busy are appended together, in order, with
// one insertion and one scroll: a flood of driver reports costs the window a
// few appends instead of one per line, and the log stays live during a
// command because the window's thread takes what has come at every turn.
#include <QObject>
#include <QString>
#include <QStringList>
#include <mutex>

class QPlainTextEdit;

class TLogFeed : public QObject {
 public:
  explicit TLogFeed(QPlainTextEdit& Memo);

  // Safe from any thread. On the window's own thread the line (and any that
  // came before it) is on screen when this returns.
  void Add(const QString& Line);

 private:
  void Flush();

  QPlainTextEdit& FMemo;
  std::mutex FLock;
  QStringList FPending;
};
