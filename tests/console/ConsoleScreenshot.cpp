// Takes a picture of the operator window after a short exchange: presses
// "Init" (port 2 as the port field holds it) and "Status", then saves the
// window as a PNG. With --mid-wait SECONDS the picture is taken that long
// into "Status", while the command still runs (against a dispenser that does
// not reply), and the program ends there. The added texts follow the user's
// language, as in the console itself. scripts/screenshot.sh runs it under
// Xvfb against the virtual dispenser.
#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Language.h"
#include "QtLanguage.h"
#include "TestFormApp.h"

namespace {

bool Save(TForm1& Window, const char* Path) {
  if (!Window.grab().save(QString::fromLocal8Bit(Path))) return false;
  std::printf("%s\n%s\n", qPrintable(Window.MemoMessages->toPlainText()), qPrintable(Window.StatusLine->FullText()));
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  UseLanguage(UserLanguage());
  QApplication Application(argc, argv);
  UseLanguageInQt(Application);
  const bool MidWait = argc == 4 && std::strcmp(argv[2], "--mid-wait") == 0;
  if (argc != 2 && !MidWait) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [--mid-wait SECONDS]\n", argv[0]);
    return 2;
  }
  TForm1 Window;
  Form1 = &Window;
  Window.show();
  if (!QTest::qWaitForWindowExposed(&Window)) return 1;
  QTest::mouseClick(Window.ButtonComPort, Qt::LeftButton);
  if (MidWait) {
    // The command holds the window for minutes; the picture is all that is
    // wanted, so the program ends as soon as it is saved.
    QTimer::singleShot(std::atoi(argv[3]) * 1000,
                       [&Window, Path = argv[1]] { std::_Exit(Save(Window, Path) ? 0 : 1); });
  }
  if (Window.ButtonStatus->isEnabled()) QTest::mouseClick(Window.ButtonStatus, Qt::LeftButton);
  QApplication::processEvents();
  return Save(Window, argv[1]) ? 0 : 1;
}
