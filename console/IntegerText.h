#pragma once
// The text-to-integer conversion of the window's number fields.
#include <QString>
#include <cstdint>

// An optional sign followed by decimal digits, within the 32-bit signed range.
// Anything else, empty text included, raises std::runtime_error with
// "''<text>'' is not a valid integer value".
int32_t StrToInt(const QString& Text);
