// Not a test: the console that the kill -9 test ends. The real window,
// "Init" on COM2, then "Status" over and over; every log line is printed to
// stdout as soon as the window shows it, until the process is killed.
#include <unistd.h>

#include <QApplication>
#include <QTextBlock>
#include <QTimer>
#include <string>

#include "TestFormApp.h"

namespace {

// Prints the lines the log shows that were not printed yet.
void PrintNewLines(const QPlainTextEdit& Memo, int& Printed) {
  const QTextDocument& Log = *Memo.document();
  if (Log.isEmpty()) return;
  for (; Printed < Log.blockCount(); ++Printed) {
    const std::string Line = Log.findBlockByNumber(Printed).text().toStdString() + '\n';
    if (::write(STDOUT_FILENO, Line.data(), Line.size()) < 0) QCoreApplication::exit(1);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  TForm1 Window;
  Form1 = &Window;
  Window.show();
  int Printed = 0;
  QTimer Watch;
  QObject::connect(&Watch, &QTimer::timeout, [&] { PrintNewLines(*Window.MemoMessages, Printed); });
  Watch.start(1);
  QTimer Commands;
  QObject::connect(&Commands, &QTimer::timeout, [&] {
    if (Window.ButtonComPort->isEnabled())
      Window.ButtonComPort->click();
    else
      Window.ButtonStatus->click();
  });
  Commands.start(0);
  return Application.exec();
}
