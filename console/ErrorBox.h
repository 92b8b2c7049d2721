#pragma once
// The application's default error handler: an error that leaves an event
// handler is shown in a modal box, and the program goes on.
#include <QDialog>
#include <QString>
#include <exception>

class QAbstractButton;
class QTextEdit;

// The executable's file name up to its first full stop, its first letter in
// upper case and every letter after it in lower case ("kesmar-console" gives
// "Kesmar-console").
QString ApplicationTitle(const QString& ExecutablePath);
// The title of this process.
QString ApplicationTitle();

// A modal box with the error icon, the text and an OK button, centred on the
// window it belongs to. It is as wide as its text and title need, up to a
// width where the text wraps, inside a word too (a 400-digit port number); it
// never grows past the screen: a text taller than it scrolls, and OK stays
// in reach.
class TErrorBox : public QDialog {
 public:
  TErrorBox(const QString& Title, const QString& Text, QWidget* Parent);

  QString Text() const;
  QAbstractButton* OkButton() const { return FOk; }

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FitScreen();

  QTextEdit* FText;
  QAbstractButton* FOk;
};

// The box with the error's text and a full stop appended, and the
// application's title, over Owner (by default the active window). Returns
// when it is closed.
void ShowException(const std::exception& Error, QWidget* Owner = nullptr);
