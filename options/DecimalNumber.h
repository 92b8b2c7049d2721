#pragma once
// Whole numbers as every command line of ours takes them: kesmar-cli and
// kesmar-sim read each one through here, and the console's fields by the
// same rule without the blanks, so that "062" is sixty-two everywhere and
// never fifty (octal), and "0x3c" is refused rather than read as sixty
// (hexadecimal). The one number written in hexadecimal, a byte of the wire,
// is read here too, by the same rule for blanks and sign.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

// A number that is not written as one, or lies outside what it may be.
struct TBadNumber : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// Text without the blanks (space, tab, line ends, vertical tab, form feed)
// before and after it.
std::string_view WithoutBlanks(std::string_view Text);

// Decimal digits, optionally with a + or - right before them and blanks
// before and after; leading zeros are only zeros. Anything else (empty
// text, a blank inside, 0x, a decimal point) throws TBadNumber "'<text>' is
// not a whole decimal number"; a number outside Low to High, however many
// digits it has, throws "'<text>' is not from <Low> to <High>".
int64_t DecimalNumber(std::string_view Text, int64_t Low, int64_t High);

// A byte in hexadecimal digits (either case), optionally after 0x, with a
// sign and blanks as DecimalNumber takes them: "1B", " 0x7f ", "+FF", "-0".
// Anything else, or a value outside 0 to FF, throws TBadNumber "'<text>' is
// not a byte in hexadecimal, 0 to FF".
uint8_t HexadecimalByte(std::string_view Text);

// Decimal digits with at most one decimal point (0.25, .5, 2), with blanks
// before and after as DecimalNumber takes them: no sign, no exponent, no
// hexadecimal and no "inf", as no other number of ours takes them. None for
// any other text; the caller says what the number had to be.
std::optional<double> DecimalFraction(std::string_view Text);
