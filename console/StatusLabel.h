#pragma once
// The status line: one line of text under the client area. A text wider than
// the window is cut with "…"; widening the window shows more of it. The whole
// text is read in a box that a click opens, and its context menu copies it.
#include <QLabel>

class TStatusLabel : public QLabel {
 public:
  explicit TStatusLabel(QWidget* Parent = nullptr);

  void SetFullText(const QString& Text);
  const QString& FullText() const { return FFullText; }
  // Opens the box with the whole text, selectable.
  void ShowFullText();

  // Lets the status bar give the window its designed width whatever the text.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void Elide();

  QString FFullText;
};
