#pragma once
// Reading a scenario's values: each mistake is refused with its file and line.
#include <toml++/toml.h>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

[[noreturn]] void Refuse(const toml::source_region& Where, const std::string& What);

// The table under Key, refused as anything else.
const toml::table& TableAt(const toml::node& Node, std::string_view Key);
// A whole number from Low to High.
int64_t WholeNumber(const toml::node& Node, std::string_view Key, int64_t Low, int64_t High);
bool Truth(const toml::node& Node, std::string_view Key);
// A number from 0 to 1, whole or not.
double Fraction(const toml::node& Node, std::string_view Key);
std::string_view Name(const toml::node& Node, std::string_view Key);
// The character of the error cause with the code Node holds.
uint8_t CauseOfCode(const toml::node& Node, std::string_view Key);
// Refuses a key of Table that is none of Known.
void OnlyKeys(const toml::table& Table, std::initializer_list<std::string_view> Known);
// "a, b, c", for the messages that list what may be written.
std::string Listed(const std::vector<std::string_view>& Names);
