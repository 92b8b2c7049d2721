#pragma once
// A bill-count field: typed or pasted characters other than the digits 0 to 9
// are refused. Length, alignment and initial text come from the form.
#include <QLineEdit>
#include <QRegularExpressionValidator>

class TCountEdit : public QLineEdit {
 public:
  explicit TCountEdit(QWidget* Parent = nullptr) : QLineEdit(Parent) {
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  }
};
