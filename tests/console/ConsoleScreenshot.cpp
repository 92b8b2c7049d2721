// Takes a picture of the operator window after a short exchange: presses
// "Init" (port 2 as the port field holds it) and "Status", then saves the
// window as a PNG. scripts/screenshot.sh runs it under Xvfb against the
// virtual dispenser.
#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "TestFormApp.h"

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  TForm1 Window;
  Form1 = &Window;
  Window.show();
  if (!QTest::qWaitForWindowExposed(&Window)) return 1;
  QTest::mouseClick(Window.ButtonComPort, Qt::LeftButton);
  if (Window.ButtonStatus->isEnabled()) QTest::mouseClick(Window.ButtonStatus, Qt::LeftButton);
  QApplication::processEvents();
  if (!Window.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
  std::printf("%s\n", qPrintable(Window.MemoMessages->toPlainText()));
  return 0;
}
