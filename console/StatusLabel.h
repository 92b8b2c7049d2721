#pragma once
// The status line: one line of text under the client area. A text wider than
// the window is cut with "…" and shown whole in the tooltip; widening the
// window shows more of it.
#include <QLabel>

class TStatusLabel : public QLabel {
 public:
  explicit TStatusLabel(QWidget* Parent = nullptr);

  void SetFullText(const QString& Text);
  const QString& FullText() const { return FFullText; }

  // Lets the status bar give the window its designed width whatever the text.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void Elide();

  QString FFullText;
};
