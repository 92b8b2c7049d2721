#include "MessageText.h"

#include <array>

std::string FillIn(std::string_view Pattern, std::initializer_list<std::string> Values) {
  return FillIn(Pattern, std::vector<std::string>(Values));
}

std::string FillIn(std::string_view Pattern, const std::vector<std::string>& Values) {
  static constexpr std::array<std::string_view, 2> kPlaceholders{"%0x", "%d"};
  std::string Text;
  auto Value = Values.begin();
  size_t At = 0;
  while (At < Pattern.size()) {
    const std::string_view Rest = Pattern.substr(At);
    bool Filled = false;
    for (const std::string_view Placeholder : kPlaceholders) {
      if (Value != Values.end() && Rest.starts_with(Placeholder)) {
        Text += *Value++;
        At += Placeholder.size();
        Filled = true;
        break;
      }
    }
    if (!Filled) Text += Pattern[At++];
  }
  return Text;
}
