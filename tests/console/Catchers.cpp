#include "Catchers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QScreen>

#include "ErrorBox.h"

TBoxCatcher::TBoxCatcher() {
  FPoll.setInterval(5);
  connect(&FPoll, &QTimer::timeout, this, &TBoxCatcher::AnswerOpenBoxes);
  FPoll.start();
}

void TBoxCatcher::AnswerOpenBoxes() {
  for (QWidget* Widget : QApplication::topLevelWidgets()) {
    auto* Box = dynamic_cast<TErrorBox*>(Widget);
    if (!Box || !Box->isVisible()) continue;
    QAbstractButton* Ok = Box->OkButton();
    FBoxes.push_back({Box->windowTitle(), Box->Text(), Box->frameGeometry(),
                      QRect(Ok->mapToGlobal(QPoint(0, 0)), Ok->size()), Box->screen()->availableGeometry()});
    Ok->click();
  }
}

TUrlCatcher::TUrlCatcher(const QStringList& Schemes) : FSchemes(Schemes) {
  for (const QString& Scheme : FSchemes) QDesktopServices::setUrlHandler(Scheme, this, "Open");
}

TUrlCatcher::~TUrlCatcher() {
  for (const QString& Scheme : FSchemes) QDesktopServices::unsetUrlHandler(Scheme);
}
