#pragma once
// The text-to-integer conversion of the window's number fields.
#include <cstdint>
#include <string>

// An optional sign followed by decimal digits, within the 32-bit signed range.
// Anything else, empty text and blanks included, raises std::runtime_error
// with "''<text>'' is not a valid integer value", the text quoted as it was
// typed (UTF-8).
int32_t StrToInt(const std::string& Text);
