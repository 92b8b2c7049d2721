/*
 * Checks note counts against the limits in Wire, and gives the size and the value of counts in
 * their two-digit form.
 */
#include "NoteCounts.h"

#include "Protocol.h"

namespace {

bool OneCassetteCount(int32_t Count) { return Count >= Wire::kMinCount && Count <= Wire::kMaxCount; }

}  // namespace

bool CountsAccepted(TCountsTaken Counts, int32_t Upper, int32_t Lower) {
  switch (Counts) {
    case TCountsTaken::None: return true;
    case TCountsTaken::Upper: return OneCassetteCount(Upper);
    case TCountsTaken::Lower: return OneCassetteCount(Lower);
    case TCountsTaken::UpperAndLower:
      // Either count may be 0 if the other is not: 0 and 5 pass, 0 and 0 do not.
      return Upper >= 0 && Lower >= 0 && Upper <= Wire::kMaxCount && Lower <= Wire::kMaxCount &&
             (Upper > 0 || Lower > 0);
  }
  return false;
}

// Takes off both ASCII offsets at once, 48 * 10 + 48 = 528: '2' and '5' give 500 + 53 - 528 = 25.
int32_t CountFromDigits(uint8_t Tens, uint8_t Units) { return int32_t{Tens} * 10 + int32_t{Units} - ('0' * 11); }

size_t CountBytes(TCountsTaken Counts) {
  switch (Counts) {
    case TCountsTaken::None: return 0;
    case TCountsTaken::Upper:
    case TCountsTaken::Lower: return 2;
    case TCountsTaken::UpperAndLower: return 4;
  }
  return 0;
}
