#pragma once
// The driver's message texts keep their placeholders as written: "%d" for a
// signed decimal, "%0x" for a byte as HexByte shows it.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Pattern with its placeholders replaced, in order, by the rendered Values.
std::string FillIn(std::string_view Pattern, std::initializer_list<std::string> Values);
std::string FillIn(std::string_view Pattern, const std::vector<std::string>& Values);
