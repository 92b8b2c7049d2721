#include "ErrorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

QString ApplicationTitle(const QString& ExecutablePath) {
  const QString Name = QFileInfo(ExecutablePath).fileName();
  const QString Stem = Name.left(Name.indexOf(QLatin1Char('.')));
  return Stem.left(1).toUpper() + Stem.mid(1).toLower();
}

QString ApplicationTitle() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

void ShowException(const std::exception& Error) {
  QMessageBox Box(QMessageBox::Critical, ApplicationTitle(), QString::fromStdString(Error.what()) + QLatin1Char('.'),
                  QMessageBox::Ok, QApplication::activeWindow());
  // The text quotes what the operator typed: shown as it is, never as markup.
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}
