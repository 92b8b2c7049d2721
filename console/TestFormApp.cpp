#include "TestFormApp.h"

#include <QDesktopServices>
#include <QFont>
#include <QScrollBar>
#include <QUrl>

#include "ErrorBox.h"
#include "IntegerText.h"
#include "LogLine.h"

TForm1* Form1 = nullptr;
TDispenser* Dispenser = nullptr;

namespace {

const QString kContactEmail = QStringLiteral(KESMAR_CONTACT_EMAIL);
const QString kWebPage = QStringLiteral(KESMAR_WEB_PAGE);

// The form asks for Tahoma; where it is not installed these come closest in
// shape and width.
void SubstituteMissingTahoma() {
  QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                             {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("DejaVu Sans")});
}

uint8_t CountFrom(const QLineEdit& Field) { return static_cast<uint8_t>(StrToInt(Field.text())); }

}  // namespace

TForm1::TForm1(QWidget* Parent) : QMainWindow(Parent) {
  SubstituteMissingTahoma();
  setupUi(this);
  QPalette ButtonFace = palette();
  ButtonFace.setColor(QPalette::Window, ButtonFace.color(QPalette::Button));
  setPalette(ButtonFace);
  // The form gives the client area; the menu bar comes on top of it.
  resize(ClientArea->baseSize() + QSize(0, MainMenu1->sizeHint().height()));
  Mail->setText(QString(kContactEmail).replace(QLatin1Char('&'), QStringLiteral("&&")));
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
  try {
    (this->*Handler)(Sender);
  } catch (const std::exception& Error) {
    ShowException(Error);
  }
  Runner.CloseIfRequested();
}

void TForm1::FormCreate(QObject*) {
  Dispenser = new TDispenser();
  Dispenser->OnMessage = [this](int32_t Code, const std::string& Text) { DispenserMessage(Code, Text); };
}

void TForm1::DispenserMessage(int32_t Code, const std::string& Text) {
  // Queued in order when a driver call reports from its worker thread.
  QMetaObject::invokeMethod(MemoMessages, [Memo = MemoMessages, Line = QString::fromStdString(LogLine(Code, Text))] {
    Memo->appendPlainText(Line);
    // The newest line is on screen also when the operator had scrolled back.
    Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
  });
}

void TForm1::ButtonComPortClick(QObject*) {
  const int32_t PortNumber = StrToInt(EditComPort->text());
  Dispenser->FPortNumber = static_cast<uint8_t>(PortNumber);
  bool Opened = false;
  Runner.Run([&Opened] { Opened = Dispenser->OpenPort(); });
  if (Opened) EnterPortOpenState();
}

void TForm1::EnterPortOpenState() {
  EditComPort->setEnabled(false);
  ButtonComPort->setEnabled(false);
  for (QPushButton* Button : {ButtonExit, ButtonLowerDispense, ButtonLowerTest, ButtonStatus, ButtonUpperDispense,
                              ButtonUpperTest, ButtonReadPort, ButtonUpperLower, ButtonPurge})
    Button->setEnabled(true);
}

void TForm1::ButtonReadPortClick(QObject*) {
  Runner.Run([] { Dispenser->ReadPort(); });
}

void TForm1::ButtonExitClick(QObject*) {
  Runner.Run([] { Dispenser->ClosePort(); });
  QCoreApplication::quit();
}

void TForm1::ButtonStatusClick(QObject*) {
  Runner.Run([] { Dispenser->GetStatus(); });
}

void TForm1::ButtonPurgeClick(QObject*) {
  Runner.Run([] { Dispenser->Purge(); });
}

void TForm1::ButtonUpperTestClick(QObject*) {
  Runner.Run([] { Dispenser->TestUpper(); });
}

void TForm1::ButtonLowerTestClick(QObject*) {
  Runner.Run([] { Dispenser->TestLower(); });
}

void TForm1::ButtonUpperDispenseClick(QObject*) {
  const uint8_t Count = CountFrom(*EditUpper);
  Runner.Run([Count] { Dispenser->DispenseUpper(Count); });
}

void TForm1::ButtonLowerDispenseClick(QObject*) {
  const uint8_t Count = CountFrom(*EditLower);
  Runner.Run([Count] { Dispenser->DispenseLower(Count); });
}

void TForm1::ButtonUpperLowerClick(QObject*) {
  const uint8_t Lower = CountFrom(*EditLower);
  const uint8_t Upper = CountFrom(*EditUpper);
  Runner.Run([Upper, Lower] { Dispenser->DispenseUpperLower(Upper, Lower); });
}

void TForm1::MailClick(QObject*) { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + kContactEmail)); }

void TForm1::AboutDeveloper1Click(QObject*) { QDesktopServices::openUrl(QUrl(kWebPage)); }
