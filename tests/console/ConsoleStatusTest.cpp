// What the operator window shows around its client area: the status line
// through a command's waits, after a failed command or "Init" and after a lost
// device, the controls held while a command runs, the error box on the screen, the
// window's minimum size and icon, and the program's options without a display.
#include <unistd.h>
#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>

#include "Catchers.h"
#include "ErrorBox.h"
#include "KesmarVersion.h"
#include "Language.h"
#include "LineDispenser.h"
#include "PtyDispenserHost.h"
#include "StatusLine.h"
#include "TemporaryConfigHome.h"
#include "TestFormApp.h"

namespace {

// The virtual line with a gate: the reads of a reply attempt that are listed
// stop at their start until the test lets them go, so that the test can look
// at the window while the driver waits. Nothing else of the line changes.
class TGatedLine final : public TSerialService {
 public:
  TGatedLine(TVirtualLine& Line, uint32_t ReplyLength, std::set<int> Stops)
      : FLine(Line), FReplyLength(ReplyLength), FStops(std::move(Stops)) {}

  // The index of the reply read that waits at the gate, or -1.
  int Waiting() const { return FWaiting; }
  void Release() {
    const std::lock_guard Lock(FMutex);
    FWaiting = -1;
    FGo.notify_all();
  }

  THandle Open(const std::string& Name) override { return FLine.Open(Name); }
  bool SetupQueues(THandle H, uint32_t In, uint32_t Out) override { return FLine.SetupQueues(H, In, Out); }
  bool GetLineSettings(THandle H, TLineSettings& S) override { return FLine.GetLineSettings(H, S); }
  bool SetLineSettings(THandle H, const TLineSettings& S) override { return FLine.SetLineSettings(H, S); }
  bool SetTimeouts(THandle H, const TTimeouts& T) override { return FLine.SetTimeouts(H, T); }
  bool ClearErrors(THandle H, uint32_t& Waiting) override { return FLine.ClearErrors(H, Waiting); }
  bool Purge(THandle H) override { return FLine.Purge(H); }
  bool Write(THandle H, const uint8_t* D, uint32_t C, uint32_t& W) override { return FLine.Write(H, D, C, W); }
  bool DeviceGone(THandle H) override { return FLine.DeviceGone(H); }
  void Close(THandle H) override { FLine.Close(H); }
  bool Read(THandle H, uint8_t* Buffer, uint32_t Count, uint32_t& Read) override {
    if (Count == FReplyLength) {
      const int Index = FReplyReads++;
      if (FStops.count(Index)) {
        std::unique_lock Lock(FMutex);
        FWaiting = Index;
        FGo.wait(Lock, [this] { return FWaiting == -1; });
      }
    }
    return FLine.Read(H, Buffer, Count, Read);
  }

 private:
  TVirtualLine& FLine;
  const uint32_t FReplyLength;
  const std::set<int> FStops;
  int FReplyReads = 0;
  std::atomic<int> FWaiting{-1};
  std::mutex FMutex;
  std::condition_variable FGo;
};

struct TControlStates {
  QMap<QString, bool> Enabled;
  QString Focus;
};

const char* const kHeldControls[] = {"ButtonComPort", "EditComPort",         "ButtonReadPort",      "ButtonExit",
                                     "ButtonStatus",  "ButtonUpperTest",     "ButtonLowerTest",     "EditUpper",
                                     "EditLower",     "ButtonUpperDispense", "ButtonLowerDispense", "ButtonUpperLower",
                                     "ButtonPurge"};

}  // namespace

class TConsoleStatusTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void StatusLineCountsDownTheDriversDeadlines();
  void FailedCommandGivesTheControlsBack();
  void InitFailureSaysWhy_data();
  void InitFailureSaysWhy();
  void DeviceLostBetweenTwoCommands();
  void DeviceLostWhileIdleShowsWithoutAClick();
  void UnreachableDisplayEndsWithOnePlainLine();
  void LongStatusIsReadAndCopiedWhole();
  void EveryStatusTextFitsInBothLanguages();
  void ErrorBoxFitsTheScreen_data();
  void ErrorBoxFitsTheScreen();
  void DesignedSizeIsTheMinimum();
  void IconIsTheDesktopEntrys();
  void OptionsAndNoDisplay_data();
  void OptionsAndNoDisplay();

 private:
  void MakeWindow(TForm1::TDriverFactory MakeDriver = {});
  TControlStates States() const;
  QString Status() const { return FWindow->StatusLine->FullText(); }
  QString LogText() const { return FWindow->MemoMessages->toPlainText(); }
  void PressInit(const QString& Port);

  std::unique_ptr<TTemporaryConfigHome> FConfigHome;
  std::unique_ptr<TPtyDispenserHost> FDevice;
  std::unique_ptr<TForm1> FWindow;
  // A virtual line for the driver, when a test gives it one; it outlives the driver.
  std::unique_ptr<TLineDispenser> FLineDevice;
  std::unique_ptr<TVirtualLine> FLine;
  std::unique_ptr<TGatedLine> FGate;
};

void TConsoleStatusTest::init() {
  FConfigHome = std::make_unique<TTemporaryConfigHome>();
  FDevice = std::make_unique<TPtyDispenserHost>();
  FConfigHome->MapPort(2, FDevice->SlavePath());
  // The virtual line's port: it leads nowhere on this machine.
  FConfigHome->MapPort(3, FConfigHome->Root() + "/no-such-device");
}

void TConsoleStatusTest::cleanup() {
  FWindow.reset();
  Form1 = nullptr;
  delete Dispenser;
  Dispenser = nullptr;
  FGate.reset();
  FLine.reset();
  FLineDevice.reset();
  FDevice.reset();
  FConfigHome.reset();
}

void TConsoleStatusTest::MakeWindow(TForm1::TDriverFactory MakeDriver) {
  FWindow = std::make_unique<TForm1>(nullptr, std::move(MakeDriver));
  Form1 = FWindow.get();
  FWindow->show();
  QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
}

TControlStates TConsoleStatusTest::States() const {
  TControlStates States;
  for (const char* Name : kHeldControls)
    States.Enabled[QString::fromLatin1(Name)] = FWindow->findChild<QWidget*>(QString::fromLatin1(Name))->isEnabled();
  States.Enabled[QStringLiteral("MemoMessages")] = FWindow->MemoMessages->isEnabled();
  States.Enabled[QStringLiteral("About")] = FWindow->About->isEnabled();
  States.Enabled[QStringLiteral("Journal1")] = FWindow->Journal1->isEnabled();
  // The window's own focus child: it gets the keys once the window is active again.
  States.Focus = FWindow->focusWidget() ? FWindow->focusWidget()->objectName() : QString();
  return States;
}

void TConsoleStatusTest::PressInit(const QString& Port) {
  FWindow->EditComPort->setText(Port);
  QTest::mouseClick(FWindow->ButtonComPort, Qt::LeftButton);
}

void TConsoleStatusTest::StatusLineCountsDownTheDriversDeadlines() {
  // A device that ACKs the status frame and never replies. Each silent reply
  // attempt is 153 reads of 400 ms: its deadline passes 61 s after it began,
  // at the first look past 61.0 s. The gate holds the window at the first
  // read of attempt 1, 15.2 s into attempt 2 and 60.8 s into attempt 3; the
  // status line then shows the report of the look just made.
  FLineDevice = std::make_unique<TLineDispenser>();
  FLineDevice->Inject(TFault::SilentAfterAcks(1));
  FLine = std::make_unique<TVirtualLine>(FLineDevice.get());
  FGate = std::make_unique<TGatedLine>(*FLine, 10, std::set<int>{0, 153 + 38, 2 * 153 + 152});
  TVirtualLine& Line = *FLine;
  TGatedLine& Gate = *FGate;
  MakeWindow([&] { return new TDispenser(Gate, Line); });
  PressInit(QStringLiteral("3"));
  QCOMPARE(Status(), QStringLiteral("COM3 open"));
  FWindow->ButtonStatus->setFocus();
  const TControlStates Before = States();

  QStringList Seen;
  std::vector<TControlStates> Held;
  QTimer Watch;
  connect(&Watch, &QTimer::timeout, [&] {
    if (Gate.Waiting() < 0) return;
    // What the driver posted before it stopped at the gate is shown first.
    QCoreApplication::sendPostedEvents();
    Seen << Status();
    Held.push_back(States());
    Gate.Release();
  });
  Watch.start(1);
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  Watch.stop();

  QCOMPARE(Seen, (QStringList{QStringLiteral("Status: waiting for the reply, attempt 1 of 3, 61 s left"),
                              QStringLiteral("Status: waiting for the reply, attempt 2 of 3, 46 s left"),
                              QStringLiteral("Status: waiting for the reply, attempt 3 of 3, 1 s left")}));
  for (const TControlStates& During : Held) {
    for (auto Control = During.Enabled.begin(); Control != During.Enabled.end(); ++Control)
      QVERIFY2(Control.value() == (Control.key() == QStringLiteral("MemoMessages")), qPrintable(Control.key()));
  }
  // Three minutes of virtual time; the log is unchanged by the status line.
  QVERIFY(Line.Elapsed() >= std::chrono::seconds(183));
  QCOMPARE(LogText(), QStringLiteral("209 : ->STATUS\n150 : <-ASC\nОшибка : 107 : Timeout of response is over\n"
                                     "Ошибка : 107 : Timeout of response is over\n"
                                     "Ошибка : 107 : Timeout of response is over"));
  const TControlStates After = States();
  QCOMPARE(After.Enabled, Before.Enabled);
  QCOMPARE(After.Focus, QStringLiteral("ButtonStatus"));
  // How the command ended stays until the next command, which ends well.
  QCOMPARE(Status(), QStringLiteral("Status: no good reply after 3 attempts"));
  QTest::mouseClick(FWindow->ButtonPurge, Qt::LeftButton);
  QVERIFY2(LogText().endsWith(QStringLiteral("Error couse: Good")), qPrintable(LogText()));
  QCOMPARE(Status(), QStringLiteral("COM3 open"));
}

void TConsoleStatusTest::FailedCommandGivesTheControlsBack() {
  FLine = std::make_unique<TVirtualLine>();
  TVirtualLine& Line = *FLine;
  MakeWindow([&] { return new TDispenser(Line, Line); });
  PressInit(QStringLiteral("3"));
  QVERIFY(FWindow->ButtonReadPort->isEnabled());
  FWindow->ButtonReadPort->setFocus();
  const TControlStates Before = States();
  Line.FailNext(TLineOperation::Read);  // the raw read fails and raises; the device is still there
  TBoxCatcher Catcher;
  QTest::mouseClick(FWindow->ButtonReadPort, Qt::LeftButton);
  QCOMPARE(Catcher.Boxes().size(), size_t(1));
  const TControlStates After = States();
  QCOMPARE(After.Enabled, Before.Enabled);
  QCOMPARE(After.Focus, QStringLiteral("ButtonReadPort"));
}

void TConsoleStatusTest::InitFailureSaysWhy_data() {
  QTest::addColumn<QString>("Problem");
  QTest::addColumn<bool>("RootCannotSee");
  QTest::newRow("missing device") << "missing" << false;
  QTest::newRow("regular file") << "file" << false;
  QTest::newRow("held by another process") << "held" << false;
  QTest::newRow("not permitted") << "permission" << true;
}

void TConsoleStatusTest::InitFailureSaysWhy() {
  QFETCH(QString, Problem);
  QFETCH(bool, RootCannotSee);
  if (RootCannotSee && geteuid() == 0) QSKIP("root opens any file; the unprivileged run checks this row");
  MakeWindow();
  const std::string Root = FConfigHome->Root();
  QProcess Holder;
  QStringList Expected;  // pieces of the status line
  if (Problem == QStringLiteral("missing")) {
    FConfigHome->MapPort(4, Root + "/unplugged");
    Expected << QStringLiteral("Init failed: ") << QString::fromStdString(Root + "/unplugged");
  } else if (Problem == QStringLiteral("file")) {
    std::ofstream(Root + "/notes.txt") << "not a port\n";
    FConfigHome->MapPort(4, Root + "/notes.txt");
    Expected << QStringLiteral("Init failed: ") << QStringLiteral("a regular file");
  } else if (Problem == QStringLiteral("held")) {
    FConfigHome->MapPort(4, FDevice->SlavePath());
    // Another program holds the port's lock, as a second console would.
    Holder.start(QStringLiteral("flock"), {QString::fromStdString(FDevice->SlavePath()), QStringLiteral("-c"),
                                           QStringLiteral("echo locked; exec sleep 30")});
    QVERIFY(Holder.waitForReadyRead(5000));
    Expected << QStringLiteral("Init failed: ") << QStringLiteral("in use by") << QStringLiteral("pid ");
  } else {
    FConfigHome->MapPort(4, FDevice->SlavePath());
    std::filesystem::permissions(FDevice->SlavePath(), std::filesystem::perms::none);
    Expected << QStringLiteral("Init failed: ") << QStringLiteral("may not open");
  }
  PressInit(QStringLiteral("4"));
  Holder.kill();
  Holder.waitForFinished();
  QCOMPARE(LogText(), QStringLiteral("100 : Не удалось открыть COM порт"));
  QVERIFY(FWindow->ButtonComPort->isEnabled());
  for (const QString& Piece : Expected) QVERIFY2(Status().contains(Piece), qPrintable(Status()));
}

void TConsoleStatusTest::DeviceLostBetweenTwoCommands() {
  MakeWindow();
  PressInit(QStringLiteral("2"));
  const QString Opened = QStringLiteral("COM2 → ") + QString::fromStdString(FDevice->SlavePath());
  QCOMPARE(Status(), Opened);
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  QCOMPARE(Status(), Opened);
  FDevice->Stop();
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  QCOMPARE(Status(), Opened + QStringLiteral(": the device is gone; plug it back in and press Init"));
  // The port is closed: "Init" leads back, the commands wait for it.
  QVERIFY(FWindow->ButtonComPort->isEnabled());
  QVERIFY(!FWindow->ButtonPurge->isEnabled());
}

void TConsoleStatusTest::DeviceLostWhileIdleShowsWithoutAClick() {
  MakeWindow();
  PressInit(QStringLiteral("2"));
  const QString Opened = QStringLiteral("COM2 → ") + QString::fromStdString(FDevice->SlavePath());
  const QString Log = LogText();
  // A quiet second or two with the device there changes nothing.
  QTest::qWait(2 * kDeviceWatchInterval.count() + 200);
  QCOMPARE(Status(), Opened);
  FDevice->Stop();
  QTRY_COMPARE_WITH_TIMEOUT(Status(), Opened + QStringLiteral(": the device is gone; plug it back in and press Init"),
                            5 * kDeviceWatchInterval.count());
  QCOMPARE(LogText(), Log);  // the log holds the driver's lines alone
}

void TConsoleStatusTest::LongStatusIsReadAndCopiedWhole() {
  MakeWindow();
  const QString Long = QStringLiteral("Init failed: COM4 leads to /dev/ttyUSB0, which the group dialout may open; ") +
                       QStringLiteral("run sudo usermod -aG dialout ") + QString(60, QLatin1Char('o')) +
                       QStringLiteral(" and log in again");
  FWindow->ShowStatusMessage(Long.toStdString());
  QTRY_COMPARE(FWindow->StatusLine->FullText(), Long);
  QVERIFY(FWindow->StatusLine->text().endsWith(QStringLiteral("…")));
  // The context menu's "Copy" puts the whole text on the clipboard.
  QGuiApplication::clipboard()->clear();
  auto* Copy = FWindow->StatusLine->findChild<QAction*>(QStringLiteral("CopyStatus"));
  QVERIFY(Copy && FWindow->StatusLine->actions().contains(Copy));
  QCOMPARE(FWindow->StatusLine->contextMenuPolicy(), Qt::ActionsContextMenu);
  Copy->trigger();
  QCOMPARE(QGuiApplication::clipboard()->text(), Long);
  // A click opens a box that shows it whole, its text selectable.
  QTest::mouseClick(FWindow->StatusLine, Qt::LeftButton);
  QMessageBox* Box = nullptr;
  QTRY_VERIFY((Box = FWindow->findChild<QMessageBox*>(QStringLiteral("CopyableText"))) && Box->isVisible());
  QCOMPARE(Box->text(), Long);
  QVERIFY(Box->textInteractionFlags() & Qt::TextSelectableByMouse);
  Box->button(QMessageBox::Ok)->click();
  QTRY_VERIFY(!FWindow->findChild<QMessageBox*>(QStringLiteral("CopyableText")));
}

// Every text the status line says of its own, with the longest caption and
// a usual port, measured in the line's font against its width: a text that
// is cut short is one the operator cannot read (a reason with a long path
// in it is shown whole in its box).
void TConsoleStatusTest::EveryStatusTextFitsInBothLanguages() {
  MakeWindow();
  const QFontMetrics Metrics = FWindow->StatusLine->fontMetrics();
  const int Width = FWindow->StatusLine->contentsRect().width();
  QStringList TooWide;
  for (const TLanguage Language : {TLanguage::English, TLanguage::Russian}) {
    UseLanguage(Language);
    std::vector<std::string> Texts;
    TStatusLine Line;
    Texts.push_back(Line.Text());
    Line.PortOpened(255, "/dev/ttyUSB0");
    Texts.push_back(Line.Text());
    Line.CommandStarted("UpperLower");
    for (const TDriverStep Step :
         {TDriverStep::OpeningPort, TDriverStep::ReadingPort, TDriverStep::SendingCommand, TDriverStep::AwaitingAnswer,
          TDriverStep::AwaitingReply, TDriverStep::SendingAck, TDriverStep::SendingNak, TDriverStep::AwaitingQuiet}) {
      Line.CommandStep({Step, 3, 3, 60.5});
      Texts.push_back(Line.Text());
    }
    for (const TCommandOutcome Outcome :
         {TCommandOutcome::DeviceError, TCommandOutcome::ShortReply, TCommandOutcome::CountRejected,
          TCommandOutcome::NakToEverySend, TCommandOutcome::UnknownAnswer, TCommandOutcome::NoReply,
          TCommandOutcome::Failed, TCommandOutcome::Stopped}) {
      Line.CommandStarted("UpperLower");
      Line.CommandEnded(Outcome);
      Texts.push_back(Line.Text());
    }
    Line.CommandStarted("UpperLower");
    Line.PortGone();
    Texts.push_back(Line.Text());
    Line.CommandEnded(TCommandOutcome::DeviceGone);
    Texts.push_back(Line.Text());
    TStatusLine Idle;
    Idle.PortOpened(255, "/dev/ttyUSB0");
    Idle.PortGone();
    Texts.push_back(Idle.Text());
    for (const std::string& Text : Texts) {
      const QString Shown = QString::fromStdString(Text);
      if (Metrics.horizontalAdvance(Shown) > Width)
        TooWide << QStringLiteral("%1 px of %2: %3").arg(Metrics.horizontalAdvance(Shown)).arg(Width).arg(Shown);
    }
  }
  UseLanguage(TLanguage::English);
  QVERIFY2(TooWide.isEmpty(), qPrintable(TooWide.join(QLatin1Char('\n'))));
}

void TConsoleStatusTest::ErrorBoxFitsTheScreen_data() {
  QTest::addColumn<QString>("Port");
  QTest::newRow("400 digits") << QString(400, QLatin1Char('9'));
  QTest::newRow("5000 characters in one word") << QString(5000, QLatin1Char('x'));
  QTest::newRow("5000 characters in words") << QStringLiteral("port ").repeated(1000);
  QTest::newRow("short") << QStringLiteral("abc");
  QTest::newRow("two lines") << QStringLiteral("port ").repeated(16);
  QTest::newRow("a few lines") << QStringLiteral("port ").repeated(50);
}

void TConsoleStatusTest::ErrorBoxFitsTheScreen() {
  QFETCH(QString, Port);
  MakeWindow();
  // Off the screen's middle, so that a box in the middle shows.
  FWindow->move(FWindow->screen()->availableGeometry().topRight() - QPoint(FWindow->frameGeometry().width() + 10, -10));
  QTRY_VERIFY(FWindow->frameGeometry().center() != FWindow->screen()->availableGeometry().center());
  TBoxCatcher Catcher;
  PressInit(Port);
  QCOMPARE(Catcher.Boxes().size(), size_t(1));
  const TBoxCatcher::TBox& Box = Catcher.Boxes().front();
  QCOMPARE(Box.Text, QStringLiteral("''%1'' is not a valid integer value.").arg(Port));
  QVERIFY2(Box.Screen.contains(Box.Geometry), qPrintable(QStringLiteral("box %1,%2 %3x%4 on %5x%6")
                                                             .arg(Box.Geometry.x())
                                                             .arg(Box.Geometry.y())
                                                             .arg(Box.Geometry.width())
                                                             .arg(Box.Geometry.height())
                                                             .arg(Box.Screen.width())
                                                             .arg(Box.Screen.height())));
  QVERIFY(Box.Screen.contains(Box.OkGeometry));
  QVERIFY(Box.Geometry.width() <= 600);
  // As tall as its text: no line hidden, no blank space under the last,
  // unless the text is taller than the screen and scrolls.
  if (!Box.TextScrolls) QVERIFY2(std::abs(Box.BlankBelowText) <= 2, qPrintable(QString::number(Box.BlankBelowText)));
  if (Port.size() > 3) return;
  // A short message is one line under a title that is read whole, and the
  // box stands centred over its window, not in the middle of the screen.
  QCOMPARE(Box.TextLines, 1);
  QVERIFY(Box.Geometry.width() >= FWindow->fontMetrics().horizontalAdvance(Box.Title) + 100);
  const QPoint Offset = Box.Geometry.center() - FWindow->frameGeometry().center();
  QVERIFY2(Offset.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(Offset.x()).arg(Offset.y())));
}

void TConsoleStatusTest::DesignedSizeIsTheMinimum() {
  MakeWindow();
  const QSize Designed = FWindow->size();
  QCOMPARE(FWindow->minimumSize(), Designed);
  FWindow->resize(300, 300);
  QTRY_COMPARE(FWindow->size(), Designed);
  // The client area keeps its size, the status line sits under it, and
  // every button, "Exit" among them, is inside the window.
  const QRect Client = FWindow->centralWidget()->geometry();
  QCOMPARE(Client.size(), QSize(426, 487));
  QCOMPARE(FWindow->statusBar()->geometry().top(), Client.bottom() + 1);
  QVERIFY(FWindow->rect().contains(FWindow->statusBar()->geometry()));
  for (QPushButton* Button : FWindow->findChildren<QPushButton*>())
    QVERIFY(FWindow->rect().contains(QRect(Button->mapTo(FWindow.get(), QPoint(0, 0)), Button->size())));
}

void TConsoleStatusTest::IconIsTheDesktopEntrys() {
  MakeWindow();
  QSvgRenderer Entry(QStringLiteral(KESMAR_SOURCE_DIR "/packaging/tovrin-kesmar.svg"));
  QVERIFY(Entry.isValid());
  QImage Expected(48, 48, QImage::Format_ARGB32_Premultiplied);
  Expected.fill(Qt::transparent);
  QPainter Painter(&Expected);
  Entry.render(&Painter);
  Painter.end();
  const QImage Shown = FWindow->windowIcon().pixmap(48, 48).toImage().convertToFormat(Expected.format());
  QCOMPARE(Shown, Expected);
}

void TConsoleStatusTest::OptionsAndNoDisplay_data() {
  QTest::addColumn<QString>("Option");
  QTest::addColumn<int>("Status");
  QTest::addColumn<QString>("Out");
  QTest::addColumn<QString>("Err");
  QTest::newRow("--version") << "--version" << 0 << "kesmar-console " KESMAR_VERSION "\n"
                             << "";
  QTest::newRow("--help") << "--help" << 0 << "Usage: kesmar-console"
                          << "";
  QTest::newRow("no display") << "" << 1 << ""
                              << "kesmar-console: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are "
                                 "not set)\n";
}

void TConsoleStatusTest::UnreachableDisplayEndsWithOnePlainLine() {
  QProcess Program;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  for (const char* Name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) Environment.remove(QString::fromLatin1(Name));
  Environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":197"));  // no server behind it
  Program.setProcessEnvironment(Environment);
  Program.start(QStringLiteral(KESMAR_CONSOLE_PROGRAM), QStringList());
  QVERIFY(Program.waitForFinished(10000));
  QCOMPARE(Program.exitStatus(), QProcess::NormalExit);  // no abort, no core
  QCOMPARE(Program.exitCode(), 1);
  const QString Error = QString::fromUtf8(Program.readAllStandardError());
  QVERIFY2(Error.contains(QStringLiteral(":197")), qPrintable(Error));  // Qt's own reason comes first
  QVERIFY2(Error.endsWith(QStringLiteral(
               "kesmar-console: the window cannot be shown: the display could not be used (DISPLAY=:197)\n")),
           qPrintable(Error));
}

void TConsoleStatusTest::OptionsAndNoDisplay() {
  QFETCH(QString, Option);
  QFETCH(int, Status);
  QFETCH(QString, Out);
  QFETCH(QString, Err);
  QProcess Program;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    Environment.remove(QString::fromLatin1(Name));
  Program.setProcessEnvironment(Environment);
  Program.start(QStringLiteral(KESMAR_CONSOLE_PROGRAM), Option.isEmpty() ? QStringList() : QStringList{Option});
  QVERIFY(Program.waitForFinished(10000));
  QCOMPARE(Program.exitStatus(), QProcess::NormalExit);  // no abort
  QCOMPARE(Program.exitCode(), Status);
  const QString Output = QString::fromUtf8(Program.readAllStandardOutput());
  QVERIFY2(Out.isEmpty() ? Output.isEmpty() : Output.startsWith(Out), qPrintable(Output));
  QCOMPARE(QString::fromUtf8(Program.readAllStandardError()), Err);
}

QTEST_MAIN(TConsoleStatusTest)
#include "ConsoleStatusTest.moc"
