/*
 * Turns the burn-in's port list and duration from text into values, and a time back into clock
 * text. Both parsers pass their digits to DecimalNumber with a range and turn its TBadNumber into
 * a TUsageError. They throw at the first bad item, so a caller never gets part of a list.
 */
#include "BurnInPlan.h"

#include <algorithm>
#include <cstdio>

#include "DecimalNumber.h"
#include "Translate.h"
#include "UsageError.h"

namespace {

// The longest duration, in seconds, taking a leap year of 366 days: 31622400.
constexpr int64_t kYear = 366 * 24 * 3600;

unsigned PortNumber(const std::string& Text) {
  try {
    return static_cast<unsigned>(DecimalNumber(Text, 1, 255));
  } catch (const TBadNumber& Bad) {
    throw TUsageError(Tr("COM port {1}", {Bad.what()}));
  }
}

}  // namespace

std::vector<unsigned> ParsePortList(const std::string& Text) {
  std::vector<unsigned> Ports;
  size_t Start = 0;
  for (;;) {
    const size_t Comma = Text.find(',', Start);
    const std::string Item = Text.substr(Start, Comma == std::string::npos ? std::string::npos : Comma - Start);
    // Without a dash, First and Last are the same port. "5-8" gives 5 and 8, and "5-5" is a range
    // of one.
    const size_t Dash = Item.find('-');
    const unsigned First = PortNumber(Item.substr(0, Dash));
    const unsigned Last = Dash == std::string::npos ? First : PortNumber(Item.substr(Dash + 1));
    if (Last < First) throw TUsageError(Tr("the port range {1} runs backwards", {Item}));
    for (unsigned Port = First; Port <= Last; ++Port) {
      // Looks through all ports so far, so overlapping ranges are caught as well: "2-5,4" fails at
      // 4.
      if (std::find(Ports.begin(), Ports.end(), Port) != Ports.end())
        throw TUsageError(Tr("COM port {1} is named twice", {std::to_string(Port)}));
      Ports.push_back(Port);
    }
    if (Comma == std::string::npos) break;
    Start = Comma + 1;
  }
  return Ports;
}

// Each group of digits is a decimal number of at most a year in its unit, so
// that the sum can neither wrap round nor pass a year unseen.
std::chrono::seconds ParseDuration(const std::string& Text) {
  const std::string What = Tr("'{1}' is not a time such as 90s, 45m, 2h or 1h30m (up to a year)", {Text});
  const std::string Time(WithoutBlanks(Text));
  int64_t Seconds = 0;
  std::string Digits;
  // Closes one group of digits with its unit. Unit 0 stands for an unknown letter, and a unit
  // without digits fails too. The limit shrinks with the unit: at most 8784 for hours.
  const auto Add = [&](int64_t Unit) {
    if (Unit == 0 || Digits.empty()) throw TUsageError(What);
    try {
      Seconds += DecimalNumber(Digits, 0, kYear / Unit) * Unit;
    } catch (const TBadNumber&) {
      throw TUsageError(What);
    }
    Digits.clear();
  };
  // "1h30m" adds 3600 and then 1800, giving 5400. The groups are simply summed, so their order
  // does not matter.
  for (const char Character : Time) {
    if (Character >= '0' && Character <= '9')
      Digits += Character;
    else
      Add(Character == 'h' ? 3600 : Character == 'm' ? 60 : Character == 's' ? 1 : 0);
  }
  // Digits left without a unit are seconds: "90" is 90, and "1h30" is 3630.
  if (!Digits.empty()) Add(1);
  // Groups that each fit can still pass a year together, so the sum is checked again.
  if (Seconds == 0 || Seconds > kYear) throw TUsageError(What);
  return std::chrono::seconds(Seconds);
}

std::string ClockText(std::chrono::seconds Time) {
  // A negative time shows as 0:00. 3723 seconds give 1:02:03, and 123 give 2:03.
  const long long Total = std::max<long long>(Time.count(), 0);
  char Text[32];
  if (Total >= 3600)
    std::snprintf(Text, sizeof Text, "%lld:%02lld:%02lld", Total / 3600, Total / 60 % 60, Total % 60);
  else
    std::snprintf(Text, sizeof Text, "%lld:%02lld", Total / 60, Total % 60);
  return Text;
}
