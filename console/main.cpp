// kesmar-console: the operator console of the Tovrin Kesmar dispenser.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "TestFormApp.h"

namespace {

const char kHelp[] =
    "Usage: kesmar-console [--help | --version] [Qt options]\n"
    "The test console of the Tovrin Kesmar banknote dispenser: type the COM port\n"
    "number, press Init, then run the dispenser's commands from the buttons.\n"
    "Every step is logged in the window. See kesmar-console(1).\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Qt's own options apply, e.g. -platform offscreen.\n";

bool Set(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value && *Value;
}

// Qt aborts when it finds no display; a plain sentence and a status serve
// better. A platform named in the environment or on the command line is
// left to Qt.
bool DisplayNamed(int argc, char* argv[]) {
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM")) return true;
  for (int Index = 1; Index < argc; ++Index)
    if (std::strcmp(argv[Index], "-platform") == 0 || std::strcmp(argv[Index], "--platform") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  for (int Index = 1; Index < argc; ++Index) {
    if (std::strcmp(argv[Index], "--help") == 0 || std::strcmp(argv[Index], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[Index], "--version") == 0) {
      std::printf("kesmar-console %s\n", KESMAR_VERSION);
      return 0;
    }
  }
  if (!DisplayNamed(argc, argv)) {
    std::fputs("kesmar-console: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n", stderr);
    return 1;
  }
  QApplication Application(argc, argv);
  // Docks match the window to the desktop entry, and show its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("tovrin-kesmar"));
  // Owned here and destroyed when the message loop has ended. Closing it by
  // its close box ends the loop too, without closing the port through the
  // driver: the system releases the port with the process.
  const auto MainWindow = std::make_unique<TForm1>();
  Form1 = MainWindow.get();
  Form1->show();
  return Application.exec();
}
