/*
 * Checked access to the values of a parsed scenario. Each reader takes a node and the key to name
 * in messages, and either returns a value of the right type and range or throws through Refuse, so
 * callers need no checks of their own.
 */
#include "ScenarioValues.h"

#include <algorithm>

#include "ErrorCauses.h"
#include "MessageCodes.h"
#include "Scenario.h"
#include "Translate.h"

void Refuse(const toml::source_region& Where, const std::string& What) {
  // The path is a pointer that may be null; the message then begins with the colon, as in ":12:
  // ...".
  const std::string File = Where.path ? *Where.path : std::string();
  throw TScenarioError(File + ":" + std::to_string(Where.begin.line) + ": " + What);
}

const toml::table& TableAt(const toml::node& Node, std::string_view Key) {
  if (const toml::table* Table = Node.as_table()) return *Table;
  Refuse(Node.source(), Tr("{1} must be a table of settings", {Key}));
}

int64_t WholeNumber(const toml::node& Node, std::string_view Key, int64_t Low, int64_t High) {
  // Only a TOML integer passes: 5.0 is refused although it is whole. The null test must stand
  // before the two that read the value.
  const toml::value<int64_t>* Value = Node.as_integer();
  if (!Value || Value->get() < Low || Value->get() > High)
    Refuse(Node.source(),
           Tr("{1} must be a whole number from {2} to {3}", {Key, std::to_string(Low), std::to_string(High)}));
  return Value->get();
}

bool Truth(const toml::node& Node, std::string_view Key) {
  if (const toml::value<bool>* Value = Node.as_boolean()) return Value->get();
  Refuse(Node.source(), Tr("{1} must be true or false", {Key}));
}

double Fraction(const toml::node& Node, std::string_view Key) {
  // Unlike WholeNumber this converts, so the integer 1 is taken as 1.0. The range is tested in the
  // positive and then negated, so that nan, which TOML allows, is refused too.
  const std::optional<double> Value = Node.value<double>();
  if (!Value || !(*Value >= 0.0 && *Value <= 1.0)) Refuse(Node.source(), Tr("{1} must be a number from 0 to 1", {Key}));
  return *Value;
}

// The view points into the node's own string and is valid only while the parsed table lives.
std::string_view Name(const toml::node& Node, std::string_view Key) {
  if (const toml::value<std::string>* Value = Node.as_string()) return Value->get();
  Refuse(Node.source(), Tr("{1} must be a name in quotes", {Key}));
}

uint8_t CauseOfCode(const toml::node& Node, std::string_view Key) {
  // The codes run without gaps, in the order of the rows.
  const int64_t Code = WholeNumber(Node, Key, MessageCode::kFirstCause, MessageCode::kLastCause);
  // The first code gives index 0; the range checked above keeps the index from going below that.
  return ErrorCauses()[static_cast<size_t>(Code - MessageCode::kFirstCause)].Character;
}

void OnlyKeys(const toml::table& Table, std::initializer_list<std::string_view> Known) {
  for (auto&& [Key, Node] : Table)
    if (std::find(Known.begin(), Known.end(), Key.str()) == Known.end())
      Refuse(Key.source(),
             Tr("unknown setting '{1}'; here there are {2}", {Key.str(), Listed({Known.begin(), Known.end()})}));
}

std::string Listed(const std::vector<std::string_view>& Names) {
  std::string List;
  for (size_t i = 0; i < Names.size(); ++i) {
    if (i > 0) List += ", ";
    List += Names[i];
  }
  return List;
}
