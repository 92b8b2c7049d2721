// The operator window while a command waits for the virtual dispenser: the
// device going away (the status line says so at once, the port is closed,
// the window goes back to its state before "Init" and "Init" opens the port
// again), the close box (asks, and abandons the command only on yes), and
// the log, which stays readable.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "Language.h"
#include "ReplyWaitText.h"
#include "WindowBench.h"

namespace {

using namespace std::chrono_literals;

// What the test does while the window waits for a command: each step acts,
// in order, once its condition holds, looked at every few milliseconds on the
// window's thread as the window's own timers are. A step that is not ready
// within its limit ends the steps and calls GiveUp, which must end the
// command, so that a fault fails the test instead of waiting out the driver.
class TSteps : public QObject {
 public:
  struct TStep {
    const char* Name;
    std::function<bool()> Ready;
    std::function<void()> Act;
  };

  TSteps(std::vector<TStep> Steps, std::function<void()> GiveUp)
      : FSteps(std::move(Steps)), FGiveUp(std::move(GiveUp)) {
    connect(&FPoll, &QTimer::timeout, this, &TSteps::Look);
    FPoll.start(5);
    FSince.start();
  }

  bool Done() const { return FNext == FSteps.size(); }
  // The step that was not ready in time, or empty.
  QString Missed() const { return FMissed; }

 private:
  void Look() {
    // An act can open a modal box whose loop runs this timer again.
    if (FActing || Done() || !FMissed.isEmpty()) return;
    const TStep& Step = FSteps[FNext];
    if (!Step.Ready()) {
      if (FSince.elapsed() < kLimit.count()) return;
      FMissed = QString::fromLatin1(Step.Name);
      FGiveUp();
      return;
    }
    FActing = true;
    Step.Act();
    FActing = false;
    ++FNext;
    FSince.restart();
  }

  static constexpr std::chrono::milliseconds kLimit = 10s;
  std::vector<TStep> FSteps;
  std::function<void()> FGiveUp;
  QTimer FPoll;
  QElapsedTimer FSince;
  size_t FNext = 0;
  bool FActing = false;
  QString FMissed;
};

// Answers the window's questions (not its error boxes) in the order given,
// keeping their texts.
class TQuestionAnswerer : public QObject {
 public:
  explicit TQuestionAnswerer(std::vector<QMessageBox::StandardButton> Answers) : FAnswers(std::move(Answers)) {
    connect(&FPoll, &QTimer::timeout, this, &TQuestionAnswerer::Answer);
    FPoll.start(5);
  }
  QStringList Texts;

 private:
  void Answer() {
    for (QWidget* Widget : QApplication::topLevelWidgets()) {
      auto* Box = qobject_cast<QMessageBox*>(Widget);
      if (Box == nullptr || !Box->isVisible() || Texts.size() >= static_cast<qsizetype>(FAnswers.size())) continue;
      Texts << Box->text();
      // By the mouse: the window holds its own controls' input back, not the question's.
      QTest::mouseClick(Box->button(FAnswers[Texts.size() - 1]), Qt::LeftButton);
    }
  }

  std::vector<QMessageBox::StandardButton> FAnswers;
  QTimer FPoll;
};

}  // namespace

class TConsoleDeviceGoneTest : public TWindowBench {
  Q_OBJECT

 private slots:
  void init() { StartBench(); }
  void cleanup() {
    StopBench();
    UseLanguage(TLanguage::English);
  }

  void DeviceGoneDuringACommandClosesThePortAndInitOpensItAgain();
  void CloseBoxDuringACommandAsksAndAbandonsOnlyOnYes();
  void LogStaysReadableDuringACommand();

 private:
  QString Status() const { return FWindow->StatusLine->FullText(); }
  bool WaitingForTheReply() const {
    return Status().startsWith(QStringLiteral("Status: ") + QString::fromStdString(ReplyWaitText()));
  }
  QString JournalText() const {
    std::ifstream File(FWindow->Journal().Path());
    std::stringstream Text;
    Text << File.rdbuf();
    return QString::fromStdString(Text.str());
  }
  // The window's state before "Init": the port's field and "Init" on, the
  // nine command buttons off, the log, the count fields and the menus on.
  void VerifyStateBeforeInit() const;
};

void TConsoleDeviceGoneTest::VerifyStateBeforeInit() const {
  for (QWidget* On : std::initializer_list<QWidget*>{FWindow->ButtonComPort, FWindow->EditComPort,
                                                     FWindow->MemoMessages, FWindow->EditUpper, FWindow->EditLower})
    QVERIFY2(On->isEnabled(), qPrintable(On->objectName()));
  for (QWidget* Off :
       std::initializer_list<QWidget*>{FWindow->ButtonReadPort, FWindow->ButtonExit, FWindow->ButtonStatus,
                                       FWindow->ButtonUpperTest, FWindow->ButtonLowerTest, FWindow->ButtonUpperDispense,
                                       FWindow->ButtonLowerDispense, FWindow->ButtonUpperLower, FWindow->ButtonPurge})
    QVERIFY2(!Off->isEnabled(), qPrintable(Off->objectName()));
  QVERIFY(FWindow->About->isEnabled());
  QVERIFY(FWindow->Journal1->isEnabled());
}

// The adapter's node goes while the device is silent after its ACK: the
// driver cannot tell yet, the watch sees it by the port's name. Then the
// device ends, and the command with it.
void TConsoleDeviceGoneTest::DeviceGoneDuringACommandClosesThePortAndInitOpensItAgain() {
  OpenPortTwo();
  const QString Device = QString::fromStdString(FDevice->SlavePath());
  FDevice->Inject(TFault::SilentAfterAcks(1));
  TSteps Steps({{"the reply wait", [&] { return WaitingForTheReply(); },
                 [&] { std::filesystem::remove(FConfigHome->PortsDirectory() + "/com2"); }},
                {"the loss shown during the command",
                 [&] { return Status() == QStringLiteral("Status: the device is gone"); }, [&] { FDevice->Stop(); }}},
               [&] { FDevice->Stop(); });
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  QVERIFY2(Steps.Done(), qPrintable(Steps.Missed()));
  QCOMPARE(LogLines().last(), QStringLiteral("Ошибка : 102 : Не удалось прочитать ответ из порта"));
  VerifyStateBeforeInit();
  // The next key presses "Init", not a digit into a count field.
  QCOMPARE(FWindow->focusWidget(), FWindow->ButtonComPort);
  QCOMPARE(Status(),
           QStringLiteral("COM2 → ") + Device + QStringLiteral(": the device is gone; plug it back in and press Init"));
  QVERIFY2(JournalText().contains(QStringLiteral(" # COM2: the device is gone (COM2 no longer leads to ") + Device +
                                  QStringLiteral("), the port is closed\n")),
           qPrintable(JournalText()));

  // Plugged back in, where the port field can name it: "Init" opens it and
  // the commands run.
  TPtyDispenserHost Back;
  FConfigHome->MapPort(3, Back.SlavePath());
  FWindow->EditComPort->setText(QStringLiteral("3"));
  QTest::mouseClick(FWindow->ButtonComPort, Qt::LeftButton);
  QCOMPARE(Status(), QStringLiteral("COM3 → ") + QString::fromStdString(Back.SlavePath()));
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  QCOMPARE(LogLines().last(), QStringLiteral("110 : Error couse: Good"));
  QTest::mouseClick(FWindow->ButtonExit, Qt::LeftButton);
}

void TConsoleDeviceGoneTest::CloseBoxDuringACommandAsksAndAbandonsOnlyOnYes() {
  UseLanguage(TLanguage::Russian);  // English again in cleanup()
  OpenPortTwo();
  FDevice->Inject(TFault::SilentAfterAcks(1));
  TQuestionAnswerer Answers({QMessageBox::No, QMessageBox::Yes});
  QElapsedTimer SinceYes;
  TSteps Steps({{"the reply wait", [&] { return WaitingForTheReply(); }, [&] { FWindow->close(); }},
                {"no changes nothing", [&] { return Answers.Texts.size() == 1; },
                 [&] {
                   QVERIFY(FWindow->isVisible());
                   QVERIFY(WaitingForTheReply());
                 }},
                {"a second close", [&] { return WaitingForTheReply(); },
                 [&] {
                   FWindow->close();
                   SinceYes.start();
                 }}},
               [&] { FDevice->Stop(); });
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  QVERIFY2(Steps.Done(), qPrintable(Steps.Missed()));
  // At the driver's next look at its deadline, not after the reply wait's 61 s.
  QVERIFY2(SinceYes.elapsed() < 5000, qPrintable(QString::number(SinceYes.elapsed())));
  QCOMPARE(Answers.Texts,
           QStringList(2, QStringLiteral("Команда ещё ждёт ответа диспенсера. Прервать ожидание и закрыть "
                                         "окно?\n\nДиспенсер мог уже начать её выполнять.")));
  QCOMPARE(LogLines().last(), QStringLiteral("312 : Command abandoned: stopped before its reply came"));
  QVERIFY(!FWindow->isVisible());
  QVERIFY2(FDevice->WaitUntilHostsGone(1, 5s), "the port was left open");
}

void TConsoleDeviceGoneTest::LogStaysReadableDuringACommand() {
  OpenPortTwo();
  for (int Line = 1; Line <= 300; ++Line) FWindow->DispenserMessage(0, "line " + std::to_string(Line));
  QPlainTextEdit& Log = *FWindow->MemoMessages;
  QScrollBar& Scroll = *Log.verticalScrollBar();
  const QString Text = Log.toPlainText();
  QApplication::clipboard()->clear();
  FDevice->Inject(TFault::SilentAfterAcks(1));
  int ScrolledTo = -1;
  QString Shown;  // the log as it was when copied
  TSteps Steps({{"the reply wait", [&] { return WaitingForTheReply(); },
                 [&] {
                   Log.setFocus();
                   const QPoint Inside = Log.viewport()->rect().center();
                   QWheelEvent Up(Inside, Log.viewport()->mapToGlobal(Inside), QPoint(), QPoint(0, 120 * 10),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                   QApplication::sendEvent(Log.viewport(), &Up);
                   ScrolledTo = Scroll.value();
                   QTest::keyClicks(&Log, QStringLiteral("typed"));
                   Shown = Log.toPlainText();
                   QTest::keyClick(&Log, Qt::Key_A, Qt::ControlModifier);
                   QTest::keyClick(&Log, Qt::Key_C, Qt::ControlModifier);
                   FDevice->Stop();
                 }}},
               [&] { FDevice->Stop(); });
  const int Bottom = Scroll.maximum();
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  QVERIFY2(Steps.Done(), qPrintable(Steps.Missed()));
  QVERIFY2(ScrolledTo >= 0 && ScrolledTo < Bottom, qPrintable(QString::number(ScrolledTo)));
  QVERIFY2(Log.toPlainText().startsWith(Text), "typing reached the log during the command");
  QVERIFY(!Log.toPlainText().contains(QStringLiteral("typed")));
  QCOMPARE(QApplication::clipboard()->text(), Shown);
  // Between commands the operator may type into the log again.
  QVERIFY(!Log.isReadOnly());
}

QTEST_MAIN(TConsoleDeviceGoneTest)
#include "ConsoleDeviceGoneTest.moc"
