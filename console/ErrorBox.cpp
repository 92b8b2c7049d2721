#include "ErrorBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ErrorBoxSize.h"
#include "ExecutableStem.h"

QString ApplicationTitle(const QString& ExecutablePath) {
  const QString Stem = QString::fromStdString(ExecutableStem(ExecutablePath.toStdString()));
  return Stem.left(1).toUpper() + Stem.mid(1).toLower();
}

QString ApplicationTitle() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

TErrorBox::TErrorBox(const QString& Title, const QString& Text, QWidget* Parent)
    : QDialog(Parent), FText(new QTextEdit(this)) {
  setWindowTitle(Title);
  auto* Icon = new QLabel(this);
  const int IconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  Icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(IconSize, IconSize));
  Icon->setAlignment(Qt::AlignTop);

  // Plain text, so a typed port text like <b>2</b> is quoted as it is. Read
  // only but selectable, so the operator can copy it.
  FText->setPlainText(Text);
  FText->setReadOnly(true);
  FText->setFrameShape(QFrame::NoFrame);
  FText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  FText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FText->viewport()->setAutoFillBackground(false);
  FText->setFocusPolicy(Qt::NoFocus);

  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  FOk = Buttons->button(QDialogButtonBox::Ok);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* Message = new QHBoxLayout;
  Message->addWidget(Icon);
  Message->addWidget(FText, 1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Message, 1);
  Layout->addWidget(Buttons);
  FitScreen();
}

QString TErrorBox::Text() const { return FText->toPlainText(); }

void TErrorBox::FitScreen() {
  const QScreen* Screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  const QRect Available = Screen->availableGeometry();
  // Room the frame, the icon, the margins and the button take around the text.
  const int Around = 160;
  const int Width = std::min(kErrorTextWidth, Available.width() - Around);
  // As wide as the longest line, measured in the box's font, up to Width.
  QTextDocument* Document = FText->document();
  int Longest = 0;
  for (const QString& Line : FText->toPlainText().split(QLatin1Char('\n')))
    Longest = std::max(Longest, FText->fontMetrics().horizontalAdvance(Line));
  const int TextWidth = std::min(Longest + static_cast<int>(std::ceil(2 * Document->documentMargin())) + 1, Width);
  // Wrapped at that width from now on, not at the widget's width of the
  // moment: measured at the unsized widget's width, the height would be
  // that of many more lines than the box shows.
  FText->setLineWrapMode(QTextEdit::FixedPixelWidth);
  FText->setLineWrapColumnOrWidth(TextWidth);
  const int Height = static_cast<int>(std::ceil(Document->size().height())) + 2 * FText->frameWidth();
  const int MaxHeight = Available.height() - Around;
  FText->setVerticalScrollBarPolicy(Height > MaxHeight ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  const int ScrollBar = Height > MaxHeight ? FText->verticalScrollBar()->sizeHint().width() : 0;
  FText->setFixedSize(TextWidth + ScrollBar + 2 * FText->frameWidth(), std::min(Height, MaxHeight));
  // The title is read whole, also over a short text.
  setMinimumWidth(std::min(fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarRoom, Available.width()));
  adjustSize();
}

void TErrorBox::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Placed once shown, when its frame is known: over the window it belongs
  // to, centred on it, and moved in so that every edge (and OK) is on the
  // screen's free area.
  const QRect Available = screen()->availableGeometry();
  const QRect Frame = frameGeometry();
  const QPoint Centre = parentWidget() ? parentWidget()->window()->frameGeometry().center() : Available.center();
  const QPoint Corner = Centre - QPoint(Frame.width() / 2, Frame.height() / 2);
  const QPoint Inside(
      std::clamp(Corner.x(), Available.left(), std::max(Available.left(), Available.right() + 1 - Frame.width())),
      std::clamp(Corner.y(), Available.top(), std::max(Available.top(), Available.bottom() + 1 - Frame.height())));
  move(Inside);
}

void ShowException(const std::exception& Error, QWidget* Owner) {
  TErrorBox Box(ApplicationTitle(), QString::fromStdString(Error.what()) + QLatin1Char('.'),
                Owner ? Owner : QApplication::activeWindow());
  Box.exec();
}
