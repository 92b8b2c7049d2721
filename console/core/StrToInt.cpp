#include "StrToInt.h"

#include <limits>
#include <stdexcept>

#include "DecimalNumber.h"

int32_t StrToInt(const std::string& Text) {
  // Sign and digits follow the rule of every number of ours; only the blanks
  // around them, which a command line takes, are not taken in a field.
  const bool Bare = WithoutBlanks(Text).size() == Text.size();
  try {
    if (Bare)
      return static_cast<int32_t>(
          DecimalNumber(Text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  } catch (const TBadNumber&) {
    // said below, in the words of the field's conversion
  }
  throw std::runtime_error("''" + Text + "'' is not a valid integer value");
}
