#include "TestFormApp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "ErrorBox.h"
#include "FolderOpener.h"
#include "JournalMenu.h"
#include "KesmarVersion.h"
#include "StatusLine.h"
#include "TextBox.h"
#include "Translate.h"
#include "WindowIcon.h"

TForm1* Form1 = nullptr;
TDispenser* Dispenser = nullptr;

namespace {

const QString kContactEmail = QStringLiteral(KESMAR_CONTACT_EMAIL);
const QString kWebPage = QStringLiteral(KESMAR_WEB_PAGE);

// The form asks for Tahoma; where it is not installed these come closest in
// shape and width.
void SubstituteMissingTahoma() {
  QFont::insertSubstitutions(
      QStringLiteral("Tahoma"),
      {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

}  // namespace

TForm1::TForm1(QWidget* Parent, TDriverFactory MakeDriver) : QMainWindow(Parent), FMakeDriver(std::move(MakeDriver)) {
  SubstituteMissingTahoma();
  setupUi(this);
  FLogFeed = new TLogFeed(*MemoMessages);
  Runner.KeepReadable(*MemoMessages);
  FJournal.Note("kesmar-console " KESMAR_VERSION);
  QPalette ButtonFace = palette();
  ButtonFace.setColor(QPalette::Window, ButtonFace.color(QPalette::Button));
  setPalette(ButtonFace);
  StatusLine = new TStatusLabel(this);
  StatusLine->setObjectName(QStringLiteral("StatusLine"));
  statusBar()->addWidget(StatusLine, 1);
  // The form gives the client area; the menu bar comes on top of it and the
  // status line under it.
  const QSize Designed =
      ClientArea->baseSize() + QSize(0, MainMenu1->sizeHint().height() + statusBar()->sizeHint().height());
  resize(Designed);
  // Smaller, it would hide buttons ("Exit" among them) and cut the log.
  setMinimumSize(Designed);
  setWindowIcon(WindowIcon());
  Mail->setText(QString(kContactEmail).replace(QLatin1Char('&'), QStringLiteral("&&")));
  // Enter and the keypad's Enter press the focused button, as Space does
  // (outside a dialog a button takes only Space unless told).
  for (QPushButton* Button : ClientArea->findChildren<QPushButton*>()) Button->setAutoDefault(true);
  ConnectHandlers();
  FormCreate(this);
}

void TForm1::ConnectHandlers() {
  Bind(ButtonComPort, &TForm1::ButtonComPortClick);
  Bind(ButtonStatus, &TForm1::ButtonStatusClick);
  Bind(ButtonExit, &TForm1::ButtonExitClick);
  Bind(ButtonLowerTest, &TForm1::ButtonLowerTestClick);
  Bind(ButtonReadPort, &TForm1::ButtonReadPortClick);
  Bind(ButtonUpperTest, &TForm1::ButtonUpperTestClick);
  Bind(ButtonUpperDispense, &TForm1::ButtonUpperDispenseClick);
  Bind(ButtonLowerDispense, &TForm1::ButtonLowerDispenseClick);
  Bind(ButtonUpperLower, &TForm1::ButtonUpperLowerClick);
  Bind(ButtonPurge, &TForm1::ButtonPurgeClick);
  Bind(AboutDeveloper1, &TForm1::AboutDeveloper1Click);
  Bind(Mail, &TForm1::MailClick);
  Bind(OpenJournalFolder, &TForm1::OpenJournalFolderClick);
  Bind(SaveLogAs, &TForm1::SaveLogAsClick);
}

void TForm1::Bind(QAbstractButton* Control, THandler Handler) {
  connect(Control, &QAbstractButton::clicked, this, [this, Control, Handler] { Invoke(Control, Handler); });
}

void TForm1::Bind(QAction* Control, THandler Handler) {
  connect(Control, &QAction::triggered, this, [this, Control, Handler] { Invoke(Control, Handler); });
}

void TForm1::Invoke(QObject* Sender, THandler Handler) {
  // No handler starts while a driver call runs, not even for a press that
  // bypassed the input (an accessibility tool's).
  if (Runner.Busy()) return;
  const QPointer<QWidget> Focus = focusWidget();
  FFocusPlaced = false;
  try {
    (this->*Handler)(Sender);
  } catch (const std::exception& Error) {
    ShowException(Error, this);
  }
  // The handler's new state held the control that had the focus, and put
  // it nowhere on purpose.
  if (!FFocusPlaced && Focus && !Focus->isEnabled()) HandFocusOn(Focus);
  // The operator gave the command up to close the window.
  if (Runner.TakeCloseRequest()) {
    Logic.ClosePort();
    close();
  }
}

void TForm1::FormCreate(QObject*) {
  Dispenser = FMakeDriver ? FMakeDriver() : new TDispenser();
  Logic.FormCreate(*Dispenser, FJournal,
                   [this](const TLogReport& Report) { FLogFeed->Add(QString::fromStdString(Report.Line)); });
  auto* DeviceWatch = new QTimer(this);
  connect(DeviceWatch, &QTimer::timeout, this, [this] { Logic.WatchDevice(); });
  DeviceWatch->start(kDeviceWatchInterval);
}

void TForm1::DispenserMessage(int32_t Code, const std::string& Text) { Logic.Session().Report(Code, Text); }

void TForm1::JournalStopped(const std::string& Why) {
  std::fputs(("kesmar-console: " + Tr("the journal stopped: {1}", {Why}) + "\n").c_str(), stderr);
  // Queued: the journal can stop while the window is still being made.
  QMetaObject::invokeMethod(
      this, [this, Why] { Logic.JournalStopped(Why); }, Qt::QueuedConnection);
}

void TForm1::ShowStatusMessage(const std::string& Text) { Logic.ShowNotice(Text); }

void TForm1::ButtonComPortClick(QObject*) { Logic.ButtonComPortClick(); }

void TForm1::ButtonReadPortClick(QObject*) { Logic.ButtonReadPortClick(); }

void TForm1::ButtonExitClick(QObject*) {
  Logic.ButtonExitClick();
  QCoreApplication::quit();
}

void TForm1::ButtonStatusClick(QObject*) { Logic.ButtonStatusClick(); }

void TForm1::ButtonPurgeClick(QObject*) { Logic.ButtonPurgeClick(); }

void TForm1::ButtonUpperTestClick(QObject*) { Logic.ButtonUpperTestClick(); }

void TForm1::ButtonLowerTestClick(QObject*) { Logic.ButtonLowerTestClick(); }

void TForm1::ButtonUpperDispenseClick(QObject*) { Logic.ButtonUpperDispenseClick(); }

void TForm1::ButtonLowerDispenseClick(QObject*) { Logic.ButtonLowerDispenseClick(); }

void TForm1::ButtonUpperLowerClick(QObject*) { Logic.ButtonUpperLowerClick(); }

void TForm1::MailClick(QObject*) { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + kContactEmail)); }

void TForm1::AboutDeveloper1Click(QObject*) { QDesktopServices::openUrl(QUrl(kWebPage)); }

QWidget* TForm1::Widget(TFormControl Control) const {
  switch (Control) {
    case TFormControl::ButtonComPort: return ButtonComPort;
    case TFormControl::EditComPort: return EditComPort;
    case TFormControl::MemoMessages: return MemoMessages;
    case TFormControl::ButtonReadPort: return ButtonReadPort;
    case TFormControl::ButtonExit: return ButtonExit;
    case TFormControl::ButtonStatus: return ButtonStatus;
    case TFormControl::ButtonUpperTest: return ButtonUpperTest;
    case TFormControl::ButtonLowerTest: return ButtonLowerTest;
    case TFormControl::EditUpper: return EditUpper;
    case TFormControl::EditLower: return EditLower;
    case TFormControl::ButtonUpperDispense: return ButtonUpperDispense;
    case TFormControl::ButtonLowerDispense: return ButtonLowerDispense;
    case TFormControl::ButtonUpperLower: return ButtonUpperLower;
    case TFormControl::ButtonPurge: return ButtonPurge;
    case TFormControl::Menu: return About;
  }
  return nullptr;
}

std::string TForm1::FieldText(TFormControl Field) const {
  return static_cast<QLineEdit*>(Widget(Field))->text().toStdString();
}

void TForm1::SetEnabled(TFormControl Control, bool Enabled) {
  Widget(Control)->setEnabled(Enabled);
  // The journal's menu is held and given back with the Info menu: together
  // they are the window's menu.
  if (Control == TFormControl::Menu) Journal1->setEnabled(Enabled);
}

void TForm1::HandFocusOn(QWidget* From) {
  // The next control in tab order that takes the focus, past the log: after
  // a keyboard "Init" the keyboard goes on with the buttons.
  for (QWidget* Next = From->nextInFocusChain(); Next != From; Next = Next->nextInFocusChain())
    if (Next->isEnabled() && (Next->focusPolicy() & Qt::TabFocus) && ClientArea->isAncestorOf(Next) &&
        Next != MemoMessages) {
      Next->setFocus(Qt::TabFocusReason);
      return;
    }
}

void TForm1::RememberFocus() { FFocus = focusWidget(); }

void TForm1::RestoreFocus() {
  if (FFocus && FFocus->isEnabled()) FFocus->setFocus();
}

void TForm1::Focus(TFormControl Control) {
  Widget(Control)->setFocus(Qt::OtherFocusReason);
  FFocusPlaced = true;
}

void TForm1::RunDriverCall(const std::function<void()>& Call) { Runner.Run(Call); }

void TForm1::ShowStatus(const std::string& Text) {
  // Queued in order when the driver reports its steps from its worker thread.
  QMetaObject::invokeMethod(StatusLine,
                            [Label = StatusLine, Line = QString::fromStdString(Text)] { Label->SetFullText(Line); });
}

void TForm1::OpenJournalFolderClick(QObject*) {
  OpenFolder(this, QString::fromStdString(Tr(kJournalFolderTitle)), QString::fromStdString(FJournal.Folder().string()));
}

void TForm1::SaveLogAsClick(QObject*) {
  const QString Path = QFileDialog::getSaveFileName(this, QString::fromStdString(Tr(kSaveLogTitle)),
                                                    QDir::home().filePath(QString::fromUtf8(kSavedLogName)));
  if (Path.isEmpty()) return;
  SaveLog(Path.toStdString(), MemoMessages->toPlainText().toStdString());
}
