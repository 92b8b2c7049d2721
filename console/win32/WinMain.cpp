// kesmar-console.exe: the operator console of the Tovrin Kesmar dispenser,
// as a native Windows program.
#include <windows.h>

#include <memory>

#include "ConsoleOptions.h"
#include "Language.h"
#include "Win32Form.h"
#include "Win32OptionAnswer.h"

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int Show) {
  UseUserLanguage();
  if (const auto Answer = OptionAnswer(ProgramArguments(), kWin32WindowHelp)) {
    SayAnswer(*Answer);
    return 0;
  }
  // Owned here and destroyed when the message loop has ended. Closing it by
  // its close box between commands ends the loop too, without closing the
  // port through the driver: the system releases the port with the process.
  // (During a command the window asks first, and closes the port itself.)
  const auto MainWindow = std::make_unique<TForm1>(Instance);
  Form1 = MainWindow.get();
  return MainWindow->Run(Show);
}
