/*
 * Keeps the whole text in FFullText and gives QLabel only what fits the width, cut anew for each
 * new text and each resize. The box, the copy action and the tooltip take FFullText, so none of
 * them gets the cut form.
 */
#include "StatusLabel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QResizeEvent>

#include "TextBox.h"
#include "Translate.h"

TStatusLabel::TStatusLabel(QWidget* Parent) : QLabel(Parent) {
  // A status with "<" in it is shown as written, not read as markup.
  setTextFormat(Qt::PlainText);
  // With the width ignored, a long text neither widens the window nor stops it from being
  // narrowed.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setCursor(Qt::PointingHandCursor);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* Copy = new QAction(QString::fromStdString(Tr("Copy")), this);
  Copy->setObjectName(QStringLiteral("CopyStatus"));
  connect(Copy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(FFullText); });
  addAction(Copy);
  auto* Show = new QAction(QString::fromStdString(Tr("Show all…")), this);
  Show->setObjectName(QStringLiteral("ShowStatus"));
  connect(Show, &QAction::triggered, this, &TStatusLabel::ShowFullText);
  addAction(Show);
}

void TStatusLabel::SetFullText(const QString& Text) {
  FFullText = Text;
  Elide();
}

void TStatusLabel::ShowFullText() { ShowCopyableText(window(), QString::fromStdString(Tr("Status")), FFullText); }

QSize TStatusLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void TStatusLabel::resizeEvent(QResizeEvent* Event) {
  QLabel::resizeEvent(Event);
  Elide();
}

void TStatusLabel::mouseReleaseEvent(QMouseEvent* Event) {
  QLabel::mouseReleaseEvent(Event);
  // A press that is dragged off the label before the release opens nothing.
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) ShowFullText();
}

void TStatusLabel::Elide() {
  const QString Shown = fontMetrics().elidedText(FFullText, Qt::ElideRight, contentsRect().width());
  setText(Shown);
  // The tooltip shows a cut text whole; the box copies it.
  setToolTip(Shown == FFullText ? QString() : FFullText);
}
