/*
 * Maps the ports before the window is made and drops the window before the device and the home, so
 * a window never outlives what its ports lead to.
 */
#include "WindowBench.h"

#include <QTest>

void TWindowBench::StartBench() {
  FConfigHome = std::make_unique<TTemporaryConfigHome>();
  FDevice = std::make_unique<TPtyDispenserHost>();
  FConfigHome->MapPort(2, FDevice->SlavePath());
  FConfigHome->MapPort(255, FConfigHome->Root() + "/no-such-device");
  MakeWindow();
}

void TWindowBench::StopBench() {
  DropWindow();
  FDevice.reset();
  FConfigHome.reset();
}

void TWindowBench::MakeWindow() {
  FWindow = std::make_unique<TForm1>();
  Form1 = FWindow.get();
  FWindow->show();
  QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
}

void TWindowBench::DropWindow() {
  FWindow.reset();
  Form1 = nullptr;
  // Deleting a null Dispenser does nothing, so this also holds when no driver was made; the null
  // afterwards makes a second call harmless.
  delete Dispenser;
  Dispenser = nullptr;
}

QStringList TWindowBench::LogLines() const {
  const QString Text = FWindow->MemoMessages->toPlainText();
  return Text.isEmpty() ? QStringList() : Text.split(QLatin1Char('\n'));
}

void TWindowBench::OpenPortTwo() {
  QTest::mouseClick(FWindow->ButtonComPort, Qt::LeftButton);
  QVERIFY2(FWindow->ButtonStatus->isEnabled(), qPrintable(FWindow->MemoMessages->toPlainText()));
}
