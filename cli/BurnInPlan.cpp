#include "BurnInPlan.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "UsageError.h"

namespace {

unsigned long Number(const std::string& Text, const std::string& What) {
  unsigned long Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
    throw TUsageError("'" + Text + "' is not " + What);
  return Value;
}

unsigned PortNumber(const std::string& Text) {
  const unsigned long Port = Number(Text, "a COM port number");
  if (Port < 1 || Port > 255) throw TUsageError("COM port " + Text + " is not from 1 to 255");
  return static_cast<unsigned>(Port);
}

}  // namespace

std::vector<unsigned> ParsePortList(const std::string& Text) {
  std::vector<unsigned> Ports;
  size_t Start = 0;
  for (;;) {
    const size_t Comma = Text.find(',', Start);
    const std::string Item = Text.substr(Start, Comma == std::string::npos ? std::string::npos : Comma - Start);
    const size_t Dash = Item.find('-');
    const unsigned First = PortNumber(Item.substr(0, Dash));
    const unsigned Last = Dash == std::string::npos ? First : PortNumber(Item.substr(Dash + 1));
    if (Last < First) throw TUsageError("the port range " + Item + " runs backwards");
    for (unsigned Port = First; Port <= Last; ++Port) {
      if (std::find(Ports.begin(), Ports.end(), Port) != Ports.end())
        throw TUsageError("COM port " + std::to_string(Port) + " is named twice");
      Ports.push_back(Port);
    }
    if (Comma == std::string::npos) break;
    Start = Comma + 1;
  }
  return Ports;
}

std::chrono::seconds ParseDuration(const std::string& Text) {
  const std::string What = "a time such as 90s, 45m, 2h or 1h30m";
  unsigned long long Seconds = 0;
  std::string Digits;
  for (char Character : Text) {
    if (Character >= '0' && Character <= '9') {
      Digits += Character;
      continue;
    }
    const unsigned long Unit = Character == 'h' ? 3600 : Character == 'm' ? 60 : Character == 's' ? 1 : 0;
    if (Unit == 0 || Digits.empty()) throw TUsageError("'" + Text + "' is not " + What);
    Seconds += Number(Digits, What) * Unit;
    Digits.clear();
  }
  if (!Digits.empty()) Seconds += Number(Digits, What);
  if (Seconds == 0 || Seconds > 366ull * 24 * 3600) throw TUsageError("'" + Text + "' is not " + What + " (up to a year)");
  return std::chrono::seconds(Seconds);
}

std::string ClockText(std::chrono::seconds Time) {
  const long long Total = std::max<long long>(Time.count(), 0);
  char Text[32];
  if (Total >= 3600)
    std::snprintf(Text, sizeof Text, "%lld:%02lld:%02lld", Total / 3600, Total / 60 % 60, Total % 60);
  else
    std::snprintf(Text, sizeof Text, "%lld:%02lld", Total / 60, Total % 60);
  return Text;
}
