// The operator window as the operator meets it: a real QApplication, the real
// window and driver, the Linux serial service, and the virtual dispenser on a
// pseudo-terminal published as COM2 in a throw-away COM port map.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Catchers.h"
#include "ErrorBox.h"
#include "WindowBench.h"

namespace {

// One expected row per control in its start state. Name is the Qt object name: it finds the
// widget, and it is also the data tag of the StartState rows, so a renamed control must be renamed
// here too. The table is also the list that the enabled-state snapshot, the tab order check and
// the font check walk through.
struct TControl {
  const char* Name;
  const char* Text;
  QRect Geometry;
  bool Enabled;
  // Only the relative order counts, because TabOrder sorts by this value. The values must differ,
  // or two controls would have no fixed place in the expected chain.
  int Tab;  // -1: takes no focus
};

// clang-format off
const TControl kControls[] = {
    {"MemoMessages", "", {8, 8, 329, 473}, true, 2},
    {"Label1", "ComPort", {348, 11, 41, 13}, true, -1},
    {"EditComPort", "2", {395, 8, 23, 21}, true, 1},
    {"ButtonComPort", "Init", {343, 35, 75, 25}, true, 0},
    {"ButtonReadPort", "ReadPort", {343, 66, 75, 25}, false, 6},
    {"ButtonExit", "Exit", {343, 122, 75, 25}, false, 4},
    {"ButtonStatus", "Status", {343, 200, 75, 25}, false, 3},
    {"ButtonUpperTest", "UpperTest", {343, 233, 75, 25}, false, 7},
    {"ButtonLowerTest", "LowerTest", {343, 264, 75, 25}, false, 5},
    {"Label3", "Upper", {348, 302, 29, 13}, true, -1},
    {"Label2", "Lower", {383, 302, 29, 13}, true, -1},
    {"Label4", "0-60", {350, 317, 22, 13}, true, -1},
    {"Label5", "0-60", {390, 317, 22, 13}, true, -1},
    {"EditUpper", "0", {343, 333, 33, 21}, true, 13},
    {"EditLower", "0", {385, 333, 33, 21}, true, 12},
    {"ButtonUpperDispense", "UpperDisp", {343, 360, 75, 25}, false, 9},
    {"ButtonLowerDispense", "LowerDisp", {343, 392, 75, 25}, false, 8},
    {"ButtonUpperLower", "UpperLower", {342, 423, 75, 25}, false, 10},
    {"ButtonPurge", "Purge", {343, 456, 75, 25}, false, 11},
};
// clang-format on

const char* const kCommandButtons[] = {"ButtonReadPort",      "ButtonExit",       "ButtonStatus",
                                       "ButtonUpperTest",     "ButtonLowerTest",  "ButtonUpperDispense",
                                       "ButtonLowerDispense", "ButtonUpperLower", "ButtonPurge"};

// The sole log line expected when a count is out of range. It has the "Ошибка : code : text" form
// that LogLine_data expects for the error codes.
const QString kRefusedCount = QStringLiteral("Ошибка : 106 : No correct required value of bills");

// The casts are tried in turn until one fits. The last one is used without a test, so the caller
// must pass a button, a label, a line edit or a plain text edit.
QString ControlText(QWidget* Control) {
  if (auto* Button = qobject_cast<QAbstractButton*>(Control)) return Button->text();
  if (auto* Label = qobject_cast<QLabel*>(Control)) return Label->text();
  if (auto* Edit = qobject_cast<QLineEdit*>(Control)) return Edit->text();
  return qobject_cast<QPlainTextEdit*>(Control)->toPlainText();
}

}  // namespace

// Each private slot is a test that QtTest calls by itself, and a slot ending in _data supplies the
// rows for the slot of the same name. init and cleanup run around each row, so no row sees the
// log, port or enabled states left by the one before.
class TConsoleWindowTest : public TWindowBench {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void StartState_data();
  void StartState();
  void TabOrder();
  void WindowSettings();
  void CountFieldsTakeTwoDigits();
  void LogLine_data();
  void LogLine();
  void LogKeepsEarlierLines();
  void LogShowsNewestLine();
  void InitAsksDriverForLowByte_data();
  void InitAsksDriverForLowByte();
  void InitConversionError_data();
  void InitConversionError();
  void Command_data();
  void Command();
  void CountConversionError_data();
  void CountConversionError();
  void LogIsLiveWhileCommandRuns();
  void EnterPressesTheFocusedButton_data();
  void EnterPressesTheFocusedButton();
  void DriverFailureGoesToErrorBox();
  void ExitClosesPortAndEnds();
  void CloseBoxEndsWithoutClosingPort();
  void CloseWhileCommandRunsWaitsForIt_data();
  void CloseWhileCommandRunsWaitsForIt();
  void MenuAsksForLinks();
  void Title_data();
  void Title();

 private:
  // Searches the window's children at any depth. The result is null when no child has the name;
  // StartState checks for that, while the other tests use the pointer directly.
  QWidget* Control(const char* Name) const { return FWindow->findChild<QWidget*>(QString::fromLatin1(Name)); }
  QMap<QString, bool> EnabledStates() const;
  // What the program really sent, taken from the virtual device's record of the line and not from
  // the log. An empty result therefore shows that a refused command never reached the device.
  std::vector<uint8_t> HostBytes() const { return BytesSent(FDevice->Wire(), TDirection::HostToDevice); }
  // Runs the application's message loop until the program ends; Start runs
  // inside it. Fails the test (returns -1) when the program does not end.
  int RunUntilProgramEnds(const std::function<void()>& Start);
};

void TConsoleWindowTest::init() { StartBench(); }

void TConsoleWindowTest::cleanup() { StopBench(); }

// A snapshot by name of the table's controls plus the "About" menu. Tests compare whole maps, so a
// control that changes when it should not is caught as well as one that fails to change.
QMap<QString, bool> TConsoleWindowTest::EnabledStates() const {
  QMap<QString, bool> States;
  for (const TControl& Row : kControls) States[QString::fromLatin1(Row.Name)] = Control(Row.Name)->isEnabled();
  States[QStringLiteral("About")] = FWindow->About->isEnabled();
  return States;
}

int TConsoleWindowTest::RunUntilProgramEnds(const std::function<void()>& Start) {
  QTimer Deadline;
  Deadline.setSingleShot(true);
  // The deadline ends the loop with -1, a status that none of the tests expects, so a program that
  // hangs fails the comparison after 10 seconds and does not block the run. The timer is local and
  // dies on return, so it cannot end a later loop.
  connect(&Deadline, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  Deadline.start(10'000);
  // A zero timer puts Start off until exec is running. Called directly, an exit made inside Start
  // would come before the loop existed and would have no effect.
  QTimer::singleShot(0, FWindow.get(), Start);
  return QCoreApplication::exec();
}

void TConsoleWindowTest::StartState_data() {
  QTest::addColumn<QString>("Text");
  QTest::addColumn<QRect>("Geometry");
  QTest::addColumn<bool>("Enabled");
  for (const TControl& Row : kControls)
    QTest::newRow(Row.Name) << QString::fromUtf8(Row.Text) << Row.Geometry << Row.Enabled;
}

void TConsoleWindowTest::StartState() {
  QFETCH(QString, Text);
  QFETCH(QRect, Geometry);
  QFETCH(bool, Enabled);
  // The row's tag is the object name, so no separate name column is needed.
  QWidget* Widget = Control(QTest::currentDataTag());
  QVERIFY(Widget);
  // Geometry is relative to the parent. Being a direct child of the central widget is what makes
  // the table's coordinates independent of the menu bar's height.
  QCOMPARE(Widget->parentWidget(), FWindow->centralWidget());
  QCOMPARE(ControlText(Widget), Text);
  QCOMPARE(Widget->geometry(), Geometry);
  QCOMPARE(Widget->isEnabled(), Enabled);
}

// Compares two lists of names: the table sorted by Tab, and the window's real focus chain.
void TConsoleWindowTest::TabOrder() {
  std::vector<const TControl*> Expected;
  for (const TControl& Row : kControls)
    if (Row.Tab >= 0) Expected.push_back(&Row);
  std::sort(Expected.begin(), Expected.end(), [](auto* A, auto* B) { return A->Tab < B->Tab; });
  QStringList ExpectedNames, Chain;
  for (const TControl* Row : Expected) ExpectedNames << QString::fromLatin1(Row->Name);
  for (const TControl& Row : kControls) {
    // Both directions are checked: a control with a Tab value must accept the Tab key, and a label
    // with -1 must not.
    const bool TakesTab = Control(Row.Name)->focusPolicy() & Qt::TabFocus;
    QCOMPARE(TakesTab, Row.Tab >= 0);
  }
  // The focus chain is a ring, so the walk ends when it is back at its start. It starts at
  // ButtonComPort because that control has Tab 0, which lines up the first entries of the two
  // lists.
  QWidget* Widget = FWindow->ButtonComPort;
  do {
    // The ring also holds widgets that are not in the expected list, such as the labels, so they
    // are passed over by name.
    if (ExpectedNames.contains(Widget->objectName())) Chain << Widget->objectName();
    Widget = Widget->nextInFocusChain();
  } while (Widget != FWindow->ButtonComPort);
  QCOMPARE(Chain, ExpectedNames);
  // The first control in tab order has the focus when the window comes up.
  QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
  QCOMPARE(QApplication::focusWidget(), FWindow->ButtonComPort);
}

void TConsoleWindowTest::WindowSettings() {
  QCOMPARE(FWindow->windowTitle(), QStringLiteral("Tovrin Kesmar"));
  // The central widget starts right below the menu bar, whose height depends on the style, so y is
  // measured and only the width of 426 and height of 487 are fixed.
  QCOMPARE(FWindow->centralWidget()->geometry(), QRect(0, FWindow->menuBar()->height(), 426, 487));
  QCOMPARE(FWindow->palette().color(QPalette::Window), FWindow->palette().color(QPalette::Button));
  QCOMPARE(FWindow->font().family(), QStringLiteral("Tahoma"));
  QCOMPARE(FWindow->font().pointSize(), 8);
  // A control with a font of its own would differ here; the window's font has to reach each of
  // them.
  for (const TControl& Row : kControls) QCOMPARE(Control(Row.Name)->font(), FWindow->font());
  for (const char* Name : kCommandButtons) {
    auto* Button = qobject_cast<QPushButton*>(Control(Name));
    // None is the window's default: Enter presses only the focused one.
    QVERIFY(!Button->isDefault());
  }

  QPlainTextEdit* Memo = FWindow->MemoMessages;
  QCOMPARE(Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QCOMPARE(Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // The operator may type into the log, and a maximum of 0 blocks means that old lines are not
  // dropped. LogKeepsEarlierLines relies on both.
  QVERIFY(!Memo->isReadOnly());
  QCOMPARE(Memo->maximumBlockCount(), 0);

  QCOMPARE(FWindow->EditComPort->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  // 32767 is the default length of a QLineEdit, so together with the missing validator this says
  // that the port field takes any text. Bad input there is reported at "Init" and not stopped at
  // the keyboard.
  QCOMPARE(FWindow->EditComPort->maxLength(), 32767);
  QVERIFY(!FWindow->EditComPort->validator());
  // The casts give the braced list a single element type, which the loop needs.
  for (QLineEdit* Count : {static_cast<QLineEdit*>(FWindow->EditUpper), static_cast<QLineEdit*>(FWindow->EditLower)})
    QCOMPARE(Count->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

  QCOMPARE(FWindow->About->title(), QStringLiteral("Инфо"));
  // "Инфо" first, as it stands; the journal's own menu comes after it.
  QCOMPARE(FWindow->MainMenu1->actions(),
           (QList<QAction*>{FWindow->About->menuAction(), FWindow->Journal1->menuAction()}));
  QCOMPARE(FWindow->About->actions(), (QList<QAction*>{FWindow->Mail, FWindow->AboutDeveloper1}));
  QCOMPARE(FWindow->Mail->text(), QStringLiteral(KESMAR_CONTACT_EMAIL));
  QCOMPARE(FWindow->AboutDeveloper1->text(), QStringLiteral("О разработчике"));
  for (QAction* Item : FWindow->About->actions()) QVERIFY(Item->shortcut().isEmpty());
}

void TConsoleWindowTest::CountFieldsTakeTwoDigits() {
  FWindow->EditUpper->clear();
  // Of "a-4 x57" the letters, the minus and the space are refused, 4 and 5 are taken, and 7 is
  // dropped because the field already holds two digits. This holds for typed keys: the Command
  // rows put "-1" in with setText and it does reach the conversion.
  QTest::keyClicks(FWindow->EditUpper, QStringLiteral("a-4 x57"));
  QCOMPARE(FWindow->EditUpper->text(), QStringLiteral("45"));
  FWindow->EditComPort->clear();
  QTest::keyClicks(FWindow->EditComPort, QStringLiteral("-a 12345"));
  QCOMPARE(FWindow->EditComPort->text(), QStringLiteral("-a 12345"));
}

// The codes sit on both sides of the edges of the error range: 101 and 109 get the "Ошибка"
// prefix, 100 and 110 do not. Zero and negative codes are plain, and an empty text still leaves
// the separator with its trailing space.
void TConsoleWindowTest::LogLine_data() {
  QTest::addColumn<int>("Code");
  QTest::addColumn<QString>("Text");
  QTest::addColumn<QString>("Line");
  QTest::newRow("100 plain") << 100 << QStringLiteral("Не задан номер COM порта")
                             << QStringLiteral("100 : Не задан номер COM порта");
  QTest::newRow("110 plain") << 110 << QStringLiteral("Error couse: Good") << QStringLiteral("110 : Error couse: Good");
  QTest::newRow("101 error") << 101 << QStringLiteral("x") << QStringLiteral("Ошибка : 101 : x");
  QTest::newRow("109 error") << 109 << QStringLiteral("y") << QStringLiteral("Ошибка : 109 : y");
  QTest::newRow("0 plain") << 0 << QStringLiteral("zero") << QStringLiteral("0 : zero");
  QTest::newRow("-5 plain") << -5 << QStringLiteral("minus") << QStringLiteral("-5 : minus");
  QTest::newRow("empty text") << 215 << QString() << QStringLiteral("215 : ");
  QTest::newRow("empty text, error") << 106 << QString() << QStringLiteral("Ошибка : 106 : ");
}

void TConsoleWindowTest::LogLine() {
  QFETCH(int, Code);
  QFETCH(QString, Text);
  QFETCH(QString, Line);
  // Goes in through the driver and not through the window's own method, so the link from driver to
  // log is tested along with the format.
  Dispenser->Notify(Code, Text.toStdString());
  QCOMPARE(LogLines(), QStringList{Line});
}

void TConsoleWindowTest::LogKeepsEarlierLines() {
  // The typed text has no line end, yet the next message must start on a line of its own and leave
  // that text alone.
  QTest::keyClicks(FWindow->MemoMessages, QStringLiteral("typed by hand"));
  FWindow->DispenserMessage(209, "->STATUS");
  FWindow->DispenserMessage(150, "<-ASC");
  QCOMPARE(LogLines(), (QStringList{QStringLiteral("typed by hand"), QStringLiteral("209 : ->STATUS"),
                                    QStringLiteral("150 : <-ASC")}));
}

void TConsoleWindowTest::LogShowsNewestLine() {
  QPlainTextEdit* Memo = FWindow->MemoMessages;
  // A hundred lines are far more than a memo 473 pixels high can show, so scrolling to the top
  // really takes the end of the log out of view.
  for (int Line = 0; Line < 100; ++Line) FWindow->DispenserMessage(2, " 2 30 30 30 30 30 30 30 30 30 30 30 30 30 3");
  // The operator has scrolled back to read the first lines (wheel or keys:
  // the log has no scroll bars).
  Memo->verticalScrollBar()->setValue(0);
  FWindow->DispenserMessage(209, "->STATUS");
  // This cursor is a separate one on the same document, so moving it does not scroll the memo. Its
  // rectangle is in viewport coordinates and lies inside the viewport only if the new message
  // scrolled the log to its end.
  QTextCursor End(Memo->document());
  End.movePosition(QTextCursor::End);
  QVERIFY(Memo->viewport()->rect().contains(Memo->cursorRect(End)));
}

void TConsoleWindowTest::InitAsksDriverForLowByte_data() {
  QTest::addColumn<QString>("Text");
  QTest::addColumn<int>("PortNumber");
  QTest::addColumn<QStringList>("Log");
  const QStringList Opened;
  const QStringList NotSet{QStringLiteral("100 : Не задан номер COM порта")};
  // The number is converted as a 32-bit integer and then cut to its low byte: 258 is 256 + 2, so
  // COM2 is opened.
  QTest::newRow("258") << QStringLiteral("258") << 2 << Opened;
  QTest::newRow("+2") << QStringLiteral("+2") << 2 << Opened;
  // Decimal with a leading zero: no octal digit 8 to stop at.
  QTest::newRow("0258") << QStringLiteral("0258") << 2 << Opened;
  // Read as octal this would be 8, so the expected 10 proves decimal reading. Only COM2 is in the
  // port map, hence the failure to open.
  QTest::newRow("010") << QStringLiteral("010") << 10
                       << QStringList{QStringLiteral("100 : Не удалось открыть COM порт")};
  QTest::newRow("0") << QStringLiteral("0") << 0 << NotSet;
  // The low byte of 256 is 0, which the driver treats the same as a port number that was never
  // set.
  QTest::newRow("256") << QStringLiteral("256") << 0 << NotSet;
  // The low byte of -1 is 255. The sign is no conversion error, so the driver is asked for port
  // 255 and fails to open it.
  QTest::newRow("-1") << QStringLiteral("-1") << 255
                      << QStringList{QStringLiteral("100 : Не удалось открыть COM порт")};
}

void TConsoleWindowTest::InitAsksDriverForLowByte() {
  QFETCH(QString, Text);
  QFETCH(int, PortNumber);
  QFETCH(QStringList, Log);
  FWindow->EditComPort->setText(Text);
  // Taken before the click, since the expected result is this state plus the few changes that a
  // successful opening makes. After a failed opening it must be found unchanged.
  const QMap<QString, bool> Before = EnabledStates();
  QTest::mouseClick(FWindow->ButtonComPort, Qt::LeftButton);
  // The number is stored in the driver before the opening is tried, so it is checked for the
  // failing rows too.
  QCOMPARE(int(Dispenser->FPortNumber), PortNumber);
  QCOMPARE(LogLines(), Log);
  QMap<QString, bool> Expected = Before;
  if (Log.isEmpty()) {  // opened: exactly Init and the port field go off, the nine buttons on
    Expected[QStringLiteral("ButtonComPort")] = false;
    Expected[QStringLiteral("EditComPort")] = false;
    for (const char* Name : kCommandButtons) Expected[QString::fromLatin1(Name)] = true;
  }
  QCOMPARE(EnabledStates(), Expected);
  QCOMPARE(Dispenser->FOpened, Log.isEmpty());
}

// Texts that are not a plain decimal integer of 32 bits. The two long ones are each one step
// outside the range, which runs from -2147483648 to 2147483647; a leading blank is refused as
// well.
void TConsoleWindowTest::InitConversionError_data() {
  QTest::addColumn<QString>("Text");
  QTest::newRow("abc") << QStringLiteral("abc");
  QTest::newRow("empty") << QString();
  QTest::newRow("blank before") << QStringLiteral(" 2");
  QTest::newRow("sign alone") << QStringLiteral("-");
  QTest::newRow("hex") << QStringLiteral("0x2");
  QTest::newRow("past 32 bits") << QStringLiteral("2147483648");
  QTest::newRow("past 32 bits, negative") << QStringLiteral("-2147483649");
  // The box shows the typed text as it is, not as markup.
  QTest::newRow("markup") << QStringLiteral("<b>2</b>&lt;");
}

void TConsoleWindowTest::InitConversionError() {
  QFETCH(QString, Text);
  // A marker value that no row's text contains. Finding it unchanged afterwards shows that the
  // conversion failed before anything was passed to the driver.
  Dispenser->FPortNumber = 9;
  FWindow->EditComPort->setText(Text);
  const QMap<QString, bool> Before = EnabledStates();
  // Has to exist before the click, because the error box comes up while the click is being
  // handled.
  TBoxCatcher Catcher;
  QTest::mouseClick(FWindow->ButtonComPort, Qt::LeftButton);
  QCOMPARE(Catcher.Boxes().size(), size_t(1));
  const TBoxCatcher::TBox& Box = Catcher.Boxes().front();
  QCOMPARE(Box.Title, ApplicationTitle(QCoreApplication::applicationFilePath()));
  // The two single quotes on each side are literal characters of the message.
  QCOMPARE(Box.Text, QStringLiteral("''%1'' is not a valid integer value.").arg(Text));
  QCOMPARE(LogLines(), QStringList());
  QCOMPARE(int(Dispenser->FPortNumber), 9);
  QCOMPARE(EnabledStates(), Before);
  QCOMPARE(FWindow->EditComPort->text(), Text);
}

// Each row gives the two count fields, the first log line and the bytes expected on the line.
// Commands without a count have empty or unusable text in the fields, which shows that their
// handlers do not convert them.
void TConsoleWindowTest::Command_data() {
  QTest::addColumn<QString>("Button");
  QTest::addColumn<QString>("Upper");
  QTest::addColumn<QString>("Lower");
  QTest::addColumn<QString>("FirstLine");
  QTest::addColumn<QByteArray>("Sent");  // command byte and payload of the frame; empty: nothing sent
  const QString Empty;
  QTest::newRow("Status, empty counts") << "ButtonStatus" << Empty << Empty << "209 : ->STATUS" << QByteArray("F");
  QTest::newRow("UpperTest") << "ButtonUpperTest" << Empty << Empty << "214 : ->UPPER_ONE_BILL" << QByteArray("v");
  QTest::newRow("LowerTest") << "ButtonLowerTest" << Empty << Empty << "213 : ->LOWER_ONE_BILL" << QByteArray("w");
  QTest::newRow("Purge") << "ButtonPurge"
                         << "x"
                         << "y"
                         << "218 : ->PURGE" << QByteArray("D");
  // A count is sent as two decimal digits after the command letter, so 5 becomes "E05".
  QTest::newRow("UpperDisp 5") << "ButtonUpperDispense"
                               << "5" << Empty << "215 : ->UPPER_DISPENSE" << QByteArray("E05");
  QTest::newRow("LowerDisp 12") << "ButtonLowerDispense" << Empty << "12"
                                << "216 : ->LOWER_DISPENSE" << QByteArray("U12");
  // The upper count goes first: 3 and 7 give "V0307".
  QTest::newRow("UpperLower 3 7") << "ButtonUpperLower"
                                  << "3"
                                  << "7"
                                  << "217 : ->UPPER_LOWER_DISPENSE" << QByteArray("V0307");
  // One of the two counts may be 0 as long as the other is not; the row with both at 0 is refused.
  QTest::newRow("UpperLower 0 7") << "ButtonUpperLower"
                                  << "0"
                                  << "7"
                                  << "217 : ->UPPER_LOWER_DISPENSE" << QByteArray("V0007");
  QTest::newRow("UpperDisp 0") << "ButtonUpperDispense"
                               << "0" << Empty << kRefusedCount << QByteArray();
  // 61 is the first count past the limit. The LowerDisp 60 row holds the other side of that edge.
  QTest::newRow("UpperDisp 61") << "ButtonUpperDispense"
                                << "61" << Empty << kRefusedCount << QByteArray();
  // The count is cut to a byte like the port number, so -1 arrives as 255. That is above 60 and
  // gives the refused line, not a conversion box.
  QTest::newRow("UpperDisp -1 is 255") << "ButtonUpperDispense"
                                       << "-1" << Empty << kRefusedCount << QByteArray();
  QTest::newRow("LowerDisp 99") << "ButtonLowerDispense" << Empty << "99" << kRefusedCount << QByteArray();
  QTest::newRow("LowerDisp 60") << "ButtonLowerDispense" << Empty << "60"
                                << "216 : ->LOWER_DISPENSE" << QByteArray("U60");
  // Read in decimal, never as octal (the count fields take two digits).
  QTest::newRow("UpperDisp 09") << "ButtonUpperDispense"
                                << "09" << Empty << "215 : ->UPPER_DISPENSE" << QByteArray("E09");
  QTest::newRow("LowerDisp 08") << "ButtonLowerDispense" << Empty << "08"
                                << "216 : ->LOWER_DISPENSE" << QByteArray("U08");
  QTest::newRow("UpperLower 0 0") << "ButtonUpperLower"
                                  << "0"
                                  << "0" << kRefusedCount << QByteArray();
}

void TConsoleWindowTest::Command() {
  QFETCH(QString, Button);
  QFETCH(QString, Upper);
  QFETCH(QString, Lower);
  QFETCH(QString, FirstLine);
  QFETCH(QByteArray, Sent);
  OpenPortTwo();
  FWindow->EditUpper->setText(Upper);
  FWindow->EditLower->setText(Lower);
  TBoxCatcher Catcher;
  QTest::mouseClick(static_cast<QPushButton*>(Control(qPrintable(Button))), Qt::LeftButton);
  // Even a refused count is no conversion error: it is reported in the log and raises no box.
  QVERIFY(Catcher.Boxes().empty());
  const QStringList Log = LogLines();
  QVERIFY(!Log.isEmpty());
  QCOMPARE(Log.front(), FirstLine);
  const std::vector<uint8_t> Host = HostBytes();
  if (Sent.isEmpty()) {
    // The refusal must be the whole story, with one log line and not a single byte on the line.
    QCOMPARE(Log.size(), 1);
    QVERIFY(Host.empty());
    return;
  }
  // The whole exchange is in the log by the time the click returns: the
  // device's reply was decoded and its error cause reported last.
  QVERIFY2(Log.back().startsWith(QStringLiteral("110 : ")), qPrintable(Log.join(QLatin1Char('\n'))));
  // Three bytes come before the command and at least two after the payload, so "E05" needs 8 bytes
  // or more. The check also keeps the copy below inside the vector. More bytes may follow, so the
  // length is not compared exactly.
  QVERIFY(Host.size() >= size_t(Sent.size()) + 5);
  const QByteArray Frame(reinterpret_cast<const char*>(Host.data()) + 3, Sent.size());
  QCOMPARE(Frame, Sent);
}

// Quoted is the text that the box must show, which tells which of the two fields failed.
void TConsoleWindowTest::CountConversionError_data() {
  QTest::addColumn<QString>("Button");
  QTest::addColumn<QString>("Upper");
  QTest::addColumn<QString>("Lower");
  QTest::addColumn<QString>("Quoted");
  QTest::newRow("UpperDisp, upper empty") << "ButtonUpperDispense"
                                          << ""
                                          << "5"
                                          << "";
  QTest::newRow("LowerDisp, lower empty") << "ButtonLowerDispense"
                                          << "5"
                                          << ""
                                          << "";
  QTest::newRow("LowerDisp, lower pasted text") << "ButtonLowerDispense"
                                                << "5"
                                                << "ab"
                                                << "ab";
  QTest::newRow("UpperLower, both empty") << "ButtonUpperLower"
                                          << ""
                                          << ""
                                          << "";
  // Both fields are bad, but the first failure ends the handler, so a single box appears. It
  // quotes "lo" because the lower field is converted before the upper one.
  QTest::newRow("UpperLower, lower converted first") << "ButtonUpperLower"
                                                     << "up"
                                                     << "lo"
                                                     << "lo";
  // The lower 7 converts, so the handler gets as far as the upper field and the box quotes "up".
  QTest::newRow("UpperLower, upper bad") << "ButtonUpperLower"
                                         << "up"
                                         << "7"
                                         << "up";
}

void TConsoleWindowTest::CountConversionError() {
  QFETCH(QString, Button);
  QFETCH(QString, Upper);
  QFETCH(QString, Lower);
  QFETCH(QString, Quoted);
  OpenPortTwo();
  FWindow->EditUpper->setText(Upper);
  FWindow->EditLower->setText(Lower);
  TBoxCatcher Catcher;
  QTest::mouseClick(static_cast<QPushButton*>(Control(qPrintable(Button))), Qt::LeftButton);
  QCOMPARE(Catcher.Boxes().size(), size_t(1));
  QCOMPARE(Catcher.Boxes().front().Text, QStringLiteral("''%1'' is not a valid integer value.").arg(Quoted));
  // The conversion comes before the command starts, so neither the log nor the device may show a
  // trace of it.
  QCOMPARE(LogLines(), QStringList());
  QVERIFY(HostBytes().empty());
  // The port is still open and the buttons usable, so the operator can correct the count and press
  // again.
  QVERIFY(FWindow->ButtonUpperLower->isEnabled());
}

// Counts the events of one type that reach a widget.
class TEventCounter : public QObject {
 public:
  explicit TEventCounter(QEvent::Type Type) : FType(Type) {}
  int Count = 0;

 protected:
  // Returning false lets the event go on to the widget, so counting does not change what the
  // widget does.
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == FType) ++Count;
    return false;
  }

 private:
  QEvent::Type FType;
};

// Checks in the middle of a running command. The handler connected to textChanged looks at the
// window when the first line appears, and the code after the click compares that with the final
// state.
void TConsoleWindowTest::LogIsLiveWhileCommandRuns() {
  OpenPortTwo();
  // The reply comes in two pieces 250 ms apart: the command is still running
  // when its first line shows, and the check below looks at the window then.
  FDevice->Inject(TFault::SplitReplies(1, 4, std::chrono::milliseconds(250)));
  bool ClickReturned = false;
  bool Checked = false;
  // Starts as true, so the test cannot pass on a default if the check never runs.
  bool ReturnedAtCheck = true;
  QStringList LogAtCheck;
  int PaintsAtCheck = 0;
  TEventCounter Paints(QEvent::Paint);
  FWindow->MemoMessages->viewport()->installEventFilter(&Paints);
  TEventCounter Presses(QEvent::MouseButtonPress);
  FWindow->ButtonLowerTest->installEventFilter(&Presses);
  // At once, as the line is shown: a queued check could come after the end.
  const QMetaObject::Connection FirstLine = connect(FWindow->MemoMessages, &QPlainTextEdit::textChanged, this, [&] {
    // textChanged comes again for the later lines, and only the first one is of interest. The flag
    // is set before the presses below, so a line logged by one of them could not enter this block
    // again.
    if (Checked) return;
    Checked = true;
    ReturnedAtCheck = ClickReturned;
    LogAtCheck = LogLines();
    PaintsAtCheck = Paints.Count;
    // A press that bypasses the input (an accessibility tool's) starts no
    // second handler: no command, and no conversion error for the empty field.
    FWindow->ButtonPurge->click();
    FWindow->EditLower->clear();
    FWindow->ButtonLowerDispense->click();
    // The operator's click is dropped: it never reaches the button, now or later.
    QTest::mouseClick(FWindow->ButtonLowerTest, Qt::LeftButton);
    // The counter sees mouse presses only. A key press that got through would show up as extra log
    // lines or as a box.
    QTest::keyClick(FWindow->ButtonLowerTest, Qt::Key_Space);
  });
  TBoxCatcher Catcher;
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  // Reached only after the click handler is done, so a false value at the time of the check means
  // that the command was still running.
  ClickReturned = true;
  // Read at once, before any later event handling can add paints that did not happen during the
  // command.
  const int PaintsAtReturn = Paints.Count;
  // The connected function holds references to this method's local variables, while the window
  // lives on until cleanup, so the link must not outlast the method.
  disconnect(FirstLine);
  QVERIFY(Checked);
  QVERIFY(!ReturnedAtCheck);
  QCOMPARE(LogAtCheck.front(), QStringLiteral("209 : ->STATUS"));
  // The window painted the lines that had come while it waited for the rest.
  QVERIFY(PaintsAtReturn > PaintsAtCheck);
  const QStringList Log = LogLines();
  // More lines have come since the check, so it really took place before the end of the exchange.
  QVERIFY2(Log.size() > LogAtCheck.size(), qPrintable(LogAtCheck.join(QLatin1Char('\n'))));
  QVERIFY(!Log.contains(QStringLiteral("218 : ->PURGE")));
  QVERIFY(Catcher.Boxes().empty());
  // Gives input that was merely put off time to arrive. The press count and the log must still be
  // the same afterwards.
  QTest::qWait(50);
  QCOMPARE(Presses.Count, 0);
  QCOMPARE(LogLines(), Log);
}

// The two Enter keys have different key codes, and the keypad one also carries a modifier, so each
// gets a row.
void TConsoleWindowTest::EnterPressesTheFocusedButton_data() {
  QTest::addColumn<int>("Key");
  QTest::addColumn<int>("Modifiers");
  QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TConsoleWindowTest::EnterPressesTheFocusedButton() {
  QFETCH(int, Key);
  QFETCH(int, Modifiers);
  // Without an active window there is no focus widget for the key to go to.
  QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
  FWindow->EditComPort->setText(QStringLiteral("2"));
  FWindow->ButtonComPort->setFocus();
  // Looks up the focus widget at each call, so the second press goes wherever the first one moved
  // the focus, as it would for the operator.
  auto Press = [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key(Key), Qt::KeyboardModifiers(Modifiers)); };
  Press();
  QVERIFY2(FWindow->ButtonStatus->isEnabled(), qPrintable(FWindow->MemoMessages->toPlainText()));
  // "Init" is held once the port is open: the focus goes on to the next
  // button in tab order, not into the log, and the keyboard goes on there.
  QCOMPARE(QApplication::focusWidget(), FWindow->ButtonStatus);
  Press();
  // value(0) gives an empty string for an empty log, so a missing line fails the comparison and
  // does not read past the end.
  QCOMPARE(LogLines().value(0), QStringLiteral("209 : ->STATUS"));
  // Running the command must not move the focus, or the next Enter would press a different button.
  QCOMPARE(QApplication::focusWidget(), FWindow->ButtonStatus);
}

void TConsoleWindowTest::DriverFailureGoesToErrorBox() {
  OpenPortTwo();
  FDevice->Stop();  // the device is gone: the raw read fails
  TBoxCatcher Catcher;
  QTest::mouseClick(FWindow->ButtonReadPort, Qt::LeftButton);
  QCOMPARE(Catcher.Boxes().size(), size_t(1));
  const TBoxCatcher::TBox& Box = Catcher.Boxes().front();
  // Either text is accepted, because the loss of the device may first be noticed by the read or by
  // the step that clears the port's errors.
  QVERIFY2(Box.Text == QStringLiteral("Не удалось прочитать ответ из порта.") ||
               Box.Text == QStringLiteral("Не удалось сбросить ошибки COM порта."),
           qPrintable(Box.Text));
  QCOMPARE(LogLines(), QStringList());
  // With its device gone the port is closed: the window is as before "Init".
  QVERIFY(FWindow->ButtonComPort->isEnabled());
  QVERIFY(!FWindow->ButtonReadPort->isEnabled());
  // The program goes on: the next "Init" runs and reports through the log.
  QTest::mouseClick(FWindow->ButtonComPort, Qt::LeftButton);
  // The whole log is compared: the failed read left nothing there, since its error went to the
  // box, and the failed opening adds one line.
  QCOMPARE(LogLines(), QStringList{QStringLiteral("100 : Не удалось открыть COM порт")});
}

void TConsoleWindowTest::ExitClosesPortAndEnds() {
  OpenPortTwo();
  // The click is made inside the running loop, since "Exit" ends the program and the loop has to
  // be there to be ended.
  const int Status = RunUntilProgramEnds([this] { QTest::mouseClick(FWindow->ButtonExit, Qt::LeftButton); });
  QCOMPARE(Status, 0);
  QVERIFY(!FWindow->isVisible());
  QVERIFY(!Dispenser->FOpened);
  // The closed flag and the handle are checked separately, so that a port marked as closed with
  // its handle still held would be noticed.
  QCOMPARE(Dispenser->FHandle, TSerialService::kInvalidHandle);
  QCOMPARE(LogLines(), QStringList());
  // The port is free again: a second driver can open it.
  TDispenser Second;
  Second.FPortNumber = 2;
  // Opening the same port from another driver proves that it was released in the system and not
  // just in the first driver's fields.
  QVERIFY(Second.OpenPort());
}

// The counterpart of the "Exit" test: closing the window also ends the program with status 0, but
// the driver keeps its port open and its handle valid.
void TConsoleWindowTest::CloseBoxEndsWithoutClosingPort() {
  OpenPortTwo();
  const int Status = RunUntilProgramEnds([this] { FWindow->close(); });
  QCOMPARE(Status, 0);
  QVERIFY(!FWindow->isVisible());
  QVERIFY(Dispenser->FOpened);
  QVERIFY(Dispenser->FHandle != TSerialService::kInvalidHandle);
}

// The close box during a command asks first (ConsoleDeviceGoneTest.cpp).
void TConsoleWindowTest::CloseWhileCommandRunsWaitsForIt_data() {
  QTest::addColumn<int>("Status");
  // 3 differs from the normal end, 0, and from the deadline's -1, so the status can only have come
  // from the request.
  QTest::newRow("application exit") << 3;
}

void TConsoleWindowTest::CloseWhileCommandRunsWaitsForIt() {
  QFETCH(int, Status);
  OpenPortTwo();
  // A raw read of a quiet line waits out its 400 ms time-out. The request is
  // queued before the click, so the first turn of the window's wait for the
  // command, while the command runs, takes it.
  bool VisibleAfterCloseRequest = false;
  QStringList LogAtCloseRequest;
  // Runs while the click handler is still waiting for the command. It asks for the end and then
  // notes what the window shows at that moment, for comparison after the loop has ended.
  auto CloseRequest = [&] {
    QCoreApplication::exit(Status);
    VisibleAfterCloseRequest = FWindow->isVisible();
    LogAtCloseRequest = LogLines();
  };
  const int EndStatus = RunUntilProgramEnds([&] {
    QMetaObject::invokeMethod(FWindow.get(), CloseRequest, Qt::QueuedConnection);
    QTest::mouseClick(FWindow->ButtonReadPort, Qt::LeftButton);
  });
  // The status asked for during the command must survive until the command is over and the outer
  // loop returns.
  QCOMPARE(EndStatus, Status);
  QVERIFY(VisibleAfterCloseRequest);
  // An empty log here and one line below show the order: the request came first, and the read
  // still ran to its end and reported before the program ended.
  QCOMPARE(LogAtCloseRequest, QStringList());
  QCOMPARE(LogLines(), QStringList{QStringLiteral("1 : ")});
  // An exit of the application ends the loop without closing the window or the port, unlike the
  // "Exit" button.
  QVERIFY(FWindow->isVisible());
  QVERIFY(Dispenser->FOpened);
}

void TConsoleWindowTest::MenuAsksForLinks() {
  // Both web schemes are caught, so the test does not depend on which one the page's address uses.
  TUrlCatcher Catcher({QStringLiteral("mailto"), QStringLiteral("http"), QStringLiteral("https")});
  FWindow->Mail->trigger();
  FWindow->AboutDeveloper1->trigger();
  // The list is compared in order: the mail link first, then the page, one request for each menu
  // item.
  QCOMPARE(Catcher.Urls,
           (QList<QUrl>{QUrl(QStringLiteral("mailto:" KESMAR_CONTACT_EMAIL)), QUrl(QStringLiteral(KESMAR_WEB_PAGE))}));
  QCOMPARE(LogLines(), QStringList());
}

void TConsoleWindowTest::Title_data() {
  QTest::addColumn<QString>("Path");
  QTest::addColumn<QString>("Title");
  QTest::newRow("the console") << "/usr/bin/kesmar-console"
                               << "Kesmar-console";
  // The title is the file name up to its first full stop, with a capital first letter and the rest
  // in small letters: "KESMAR.Console.bin" gives "KESMAR" and then "Kesmar".
  QTest::newRow("up to the first full stop") << "/opt/KESMAR.Console.bin"
                                             << "Kesmar";
  // The folder is cut off before the full stop is looked for; otherwise "/a.b/tool" would end at
  // the one in "a.b".
  QTest::newRow("full stop in the folder") << "/a.b/tool"
                                           << "Tool";
  // Neither a folder nor a full stop is needed, and a name of one letter has no rest to put in
  // small letters.
  QTest::newRow("one letter") << "x"
                              << "X";
}

void TConsoleWindowTest::Title() {
  QFETCH(QString, Path);
  QFETCH(QString, Title);
  QCOMPARE(ApplicationTitle(Path), Title);
}

// Supplies main with the QApplication that the widgets need and runs the slots of the class. As
// the class is declared in a .cpp file, its generated meta-object code has to be included below.
QTEST_MAIN(TConsoleWindowTest)
#include "ConsoleWindowTest.moc"
