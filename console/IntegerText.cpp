/*
 * Checks the text's form first, then converts it in 64 bits, so that a value past 32 bits is
 * refused, not wrapped.
 */
#include "IntegerText.h"

#include <QRegularExpression>
#include <limits>
#include <stdexcept>

int32_t StrToInt(const QString& Text) {
  static const QRegularExpression kSignedDecimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
  bool Converted = false;
  // toLongLong alone would also take surrounding blanks; the pattern keeps them out.
  const qlonglong Value = kSignedDecimal.match(Text).hasMatch() ? Text.toLongLong(&Converted, 10) : 0;
  // 2147483648 fits qlonglong but fails the range test; a number too long for 64 bits leaves
  // Converted false, as a pattern mismatch does.
  if (!Converted || Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
    throw std::runtime_error(
        QString::asprintf("''%s'' is not a valid integer value", qUtf8Printable(Text)).toStdString());
  return static_cast<int32_t>(Value);
}
