/*
 * Fills a message pattern in one pass from left to right, each placeholder taking the next value
 * whichever of the two kinds it is.
 */
#include "MessageText.h"

#include <array>

std::string FillIn(std::string_view Pattern, std::initializer_list<std::string> Values) {
  return FillIn(Pattern, std::vector<std::string>(Values));
}

std::string FillIn(std::string_view Pattern, const std::vector<std::string>& Values) {
  static constexpr std::array<std::string_view, 2> kPlaceholders{"%0x", "%d"};
  std::string text;
  auto value = Values.begin();
  size_t at = 0;
  while (at < Pattern.size()) {
    const std::string_view rest = Pattern.substr(at);
    bool filled = false;
    for (const std::string_view placeholder : kPlaceholders) {
      // Once the values run out, later placeholders are copied as written; surplus values are
      // ignored. Inserted text is not searched for placeholders.
      if (value != Values.end() && rest.starts_with(placeholder)) {
        text += *value++;
        at += placeholder.size();
        filled = true;
        break;
      }
    }
    if (!filled) text += Pattern[at++];
  }
  return text;
}
