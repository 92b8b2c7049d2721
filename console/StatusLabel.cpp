#include "StatusLabel.h"

#include <QResizeEvent>

TStatusLabel::TStatusLabel(QWidget* Parent) : QLabel(Parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TStatusLabel::SetFullText(const QString& Text) {
  FFullText = Text;
  Elide();
}

QSize TStatusLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void TStatusLabel::resizeEvent(QResizeEvent* Event) {
  QLabel::resizeEvent(Event);
  Elide();
}

void TStatusLabel::Elide() {
  const QString Shown = fontMetrics().elidedText(FFullText, Qt::ElideRight, contentsRect().width());
  setText(Shown);
  setToolTip(Shown == FFullText ? QString() : FFullText);
}
