#include "Catchers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>

TBoxCatcher::TBoxCatcher() {
  FPoll.setInterval(5);
  connect(&FPoll, &QTimer::timeout, this, &TBoxCatcher::AnswerOpenBoxes);
  FPoll.start();
}

void TBoxCatcher::AnswerOpenBoxes() {
  for (QWidget* Widget : QApplication::topLevelWidgets()) {
    auto* Box = qobject_cast<QMessageBox*>(Widget);
    if (!Box || !Box->isVisible()) continue;
    FBoxes.push_back({Box->icon(), Box->windowTitle(), Box->text(), Box->textFormat(), Box->standardButtons()});
    Box->button(QMessageBox::Ok)->click();
  }
}

TUrlCatcher::TUrlCatcher(const QStringList& Schemes) : FSchemes(Schemes) {
  for (const QString& Scheme : FSchemes) QDesktopServices::setUrlHandler(Scheme, this, "Open");
}

TUrlCatcher::~TUrlCatcher() {
  for (const QString& Scheme : FSchemes) QDesktopServices::unsetUrlHandler(Scheme);
}
