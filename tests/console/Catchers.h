#pragma once
// What the window hands to the desktop, caught for the console tests: the
// error boxes it shows and the links it asks to open.
#include <QObject>
#include <QRect>
#include <QTimer>
#include <QUrl>
#include <vector>

// Every error box shown while it lives, each answered with OK.
class TBoxCatcher : public QObject {
 public:
  struct TBox {
    QString Title;
    QString Text;
    QRect Geometry;      // of the frame, on the screen
    QRect OkGeometry;    // of OK, on the screen
    QRect Screen;        // the screen's free area
    int TextLines;       // as the text is laid out
    int BlankBelowText;  // the text area's height less the laid-out text's
    bool TextScrolls;
  };

  TBoxCatcher();
  const std::vector<TBox>& Boxes() const { return FBoxes; }

 private:
  void AnswerOpenBoxes();

  QTimer FPoll;
  std::vector<TBox> FBoxes;
};

// The links the window asks the desktop to open, for the given schemes,
// while it lives.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  explicit TUrlCatcher(const QStringList& Schemes);
  ~TUrlCatcher() override;
  QList<QUrl> Urls;
 public slots:
  void Open(const QUrl& Url) { Urls.append(Url); }

 private:
  QStringList FSchemes;
};
