// kesmar-console: the operator console of the Tovrin Kesmar dispenser.
#include <QApplication>
#include <memory>

#include "TestFormApp.h"

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  // Owned here and destroyed when the message loop has ended. Closing it by
  // its close box ends the loop too, without closing the port through the
  // driver: the system releases the port with the process.
  const auto MainWindow = std::make_unique<TForm1>();
  Form1 = MainWindow.get();
  Form1->show();
  return Application.exec();
}
