/*
 * Finds visible error boxes by polling, records how each is laid out and presses its OK; apart
 * from that, diverts links of chosen schemes from the desktop.
 */
#include "Catchers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "ErrorBox.h"

TBoxCatcher::TBoxCatcher() {
  // A modal box's own event loop still fires this timer, so the box is answered while its caller
  // waits.
  FPoll.setInterval(5);
  connect(&FPoll, &QTimer::timeout, this, &TBoxCatcher::AnswerOpenBoxes);
  FPoll.start();
}

void TBoxCatcher::AnswerOpenBoxes() {
  for (QWidget* Widget : QApplication::topLevelWidgets()) {
    auto* Box = dynamic_cast<TErrorBox*>(Widget);
    if (!Box || !Box->isVisible()) continue;
    QAbstractButton* Ok = Box->OkButton();
    const QTextEdit* Text = Box->findChild<QTextEdit*>();
    int Lines = 0;
    // Counts wrapped lines: one paragraph broken over three rows adds 3.
    for (QTextBlock Block = Text->document()->begin(); Block.isValid(); Block = Block.next())
      Lines += Block.layout()->lineCount();
    // Negative when the text is taller than its area: 100 less 130 gives -30.
    const int Blank = Text->viewport()->height() - static_cast<int>(Text->document()->size().height());
    FBoxes.push_back({Box->windowTitle(), Box->Text(), Box->frameGeometry(),
                      QRect(Ok->mapToGlobal(QPoint(0, 0)), Ok->size()), Box->screen()->availableGeometry(), Lines,
                      Blank, Text->verticalScrollBar()->maximum() > 0});
    Ok->click();
  }
}

TUrlCatcher::TUrlCatcher(const QStringList& Schemes) : FSchemes(Schemes) {
  // Qt finds the handler by this name, so Open must stay a slot.
  for (const QString& Scheme : FSchemes) QDesktopServices::setUrlHandler(Scheme, this, "Open");
}

TUrlCatcher::~TUrlCatcher() {
  for (const QString& Scheme : FSchemes) QDesktopServices::unsetUrlHandler(Scheme);
}
