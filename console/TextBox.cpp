/*
 * Builds a new message box for each call and shows it without waiting for the answer.
 */
#include "TextBox.h"

#include <QMessageBox>

void ShowCopyableText(QWidget* Owner, const QString& Title, const QString& Text) {
  auto* Box = new QMessageBox(QMessageBox::Information, Title, Text, QMessageBox::Ok, Owner);
  Box->setObjectName(QStringLiteral("CopyableText"));
  Box->setTextFormat(Qt::PlainText);
  Box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // No pointer to the box is kept here, so it deletes itself once closed.
  Box->setAttribute(Qt::WA_DeleteOnClose);
  Box->open();
}
