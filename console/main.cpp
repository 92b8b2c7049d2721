// kesmar-console: the operator console of the Tovrin Kesmar dispenser.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleOptions.h"
#include "EndOnSignals.h"
#include "Language.h"
#include "QtLanguage.h"
#include "TestFormApp.h"
#include "Translate.h"

namespace {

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

// Qt gives up with an abort, a core and the advice to reinstall when the
// display it was told to use cannot be reached. Its own warnings above say
// why; the operator gets one plain line and status 1 after them.
QtMessageHandler QtMessages = nullptr;

void StartMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
  if (Type != QtFatalMsg) return QtMessages(Type, Context, Text);
  std::string Named;
  for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (Set(Name)) Named += std::string(Named.empty() ? "" : ", ") + Name + "=" + std::getenv(Name);
  const std::string Display = Named.empty() ? Tr("as named on the command line") : Named;
  std::fputs(
      ("kesmar-console: " + Tr("the window cannot be shown: the display could not be used ({1})", {Display}) + "\n")
          .c_str(),
      stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
  UseUserLanguage();
  if (const auto Answer = OptionAnswer(std::vector<std::string>(argv + 1, argv + argc), kQtWindowHelp)) {
    std::fputs(Answer->c_str(), stdout);
    return 0;
  }
  if (!DisplayNamed(argc, argv)) {
    std::fputs(
        ("kesmar-console: " + Tr("no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)") + "\n")
            .c_str(),
        stderr);
    return 1;
  }
  EndOnSignals();
  QtMessages = qInstallMessageHandler(StartMessage);
  QApplication Application(argc, argv);
  qInstallMessageHandler(QtMessages);
  UseLanguageInQt(Application);
  // Docks match the window to the desktop entry, and show its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("tovrin-kesmar"));
  // Owned here and destroyed when the message loop has ended. Closing it by
  // its close box between commands ends the loop too, without closing the
  // port through the driver: the system releases the port with the process.
  // (During a command the window asks first, and closes the port itself.)
  const auto MainWindow = std::make_unique<TForm1>();
  Form1 = MainWindow.get();
  Form1->show();
  return Application.exec();
}
