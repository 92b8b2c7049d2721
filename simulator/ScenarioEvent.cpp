/*
 * Turns one event table of a scenario into a TFaultRule. ActionOf finds the row of Actions that do
 * names; ReadEvent copies that row's fault with its defaults and lets each setting present in the
 * table overwrite its own part of it, while ReadWhen fills in the occasions. Every mistake ends in
 * Refuse, which throws, so no half-read rule is returned.
 */
#include "ScenarioEvent.h"

#include <algorithm>
#include <array>

#include "CommandTable.h"
#include "Protocol.h"
#include "ScenarioValues.h"
#include "Translate.h"

namespace {

using std::chrono::milliseconds;

// The same limits as the flags' fields.
constexpr int64_t kMostMilliseconds = 600000;
constexpr int64_t kMostBytes = 4096;
constexpr int64_t kMostOccasions = 1000000000;

// A setting of an action: its key and how its value changes the fault.
struct TSetting {
  // A new setting needs a constant of this type and a place in the Settings of each action that
  // takes it. Read is a plain function pointer, so a lambda used here cannot capture anything.
  std::string_view Key;
  void (*Read)(const toml::node& Value, std::string_view Key, TFault& Fault);
};

// From 0 to ten minutes.
milliseconds Milliseconds(const toml::node& Value, std::string_view Key) {
  return milliseconds(WholeNumber(Value, Key, 0, kMostMilliseconds));
}

// An ACK or a NAK there would be a normal answer, not an odd one.
void ReadOddByte(const toml::node& Value, std::string_view Key, TFault& Fault) {
  // The range makes the cast lossless. Fault is changed before the check, which does no harm, as a
  // refusal abandons the rule it belongs to.
  Fault.Byte = static_cast<uint8_t>(WholeNumber(Value, Key, 0, 0xFF));
  if (Fault.Byte == Wire::kAck || Fault.Byte == Wire::kNak) {
    // Two hexadecimal digits and the closing null.
    char Hex[3];
    std::snprintf(Hex, sizeof Hex, "%02X", Fault.Byte);
    Refuse(Value.source(), Tr("'{1}' is ACK or NAK, not an odd answer", {Hex}));
  }
}

constexpr TSetting kByte{"byte", ReadOddByte};
constexpr TSetting kSilence{"for_ms",
                            [](const toml::node& V, std::string_view K, TFault& F) { F.Silence = Milliseconds(V, K); }};
constexpr TSetting kLate{"late_ms",
                         [](const toml::node& V, std::string_view K, TFault& F) { F.Pause = Milliseconds(V, K); }};
// As --split: a point at or beyond the end of the longest reply cuts nothing.
constexpr TSetting kAt{"at", [](const toml::node& V, std::string_view K, TFault& F) {
                         F.SplitAt =
                             static_cast<size_t>(WholeNumber(V, K, 0, Wire::ReplyLength::DispenseUpperLower - 1));
                       }};
constexpr TSetting kPause{"pause_ms",
                          [](const toml::node& V, std::string_view K, TFault& F) { F.Pause = Milliseconds(V, K); }};
constexpr TSetting kBytes{"bytes", [](const toml::node& V, std::string_view K, TFault& F) {
                            F.Count = static_cast<size_t>(WholeNumber(V, K, 1, kMostBytes));
                          }};
constexpr TSetting kAfter{"after_ms",
                          [](const toml::node& V, std::string_view K, TFault& F) { F.Pause = Milliseconds(V, K); }};
// Goes into the same field as the odd answer's byte. No action takes both settings, so they cannot
// overwrite each other; the three settings that write Pause are likewise never offered together.
constexpr TSetting kCause{"cause",
                          [](const toml::node& V, std::string_view K, TFault& F) { F.Byte = CauseOfCode(V, K); }};

// One thing an event can do, and the settings it accepts. Fault is a template: it is copied for
// each event and never changed here.
struct TAction {
  std::string_view Name;
  TFault Fault;  // with the defaults of its flag
  std::vector<const TSetting*> Settings;
  const TSetting* Needed = nullptr;  // a setting without a default
};

// Built on the first call and kept until the program ends, so the references ActionOf returns and
// the names ActionNames lists stay valid. The order of the rows is the order in which messages
// list the actions. The 0 given to WrongCauses is only a placeholder, since cause is marked as
// needed.
const std::array<TAction, 9>& Actions() {
  static const std::array<TAction, 9> kActions = {{
      {"nak", TFault::NakFrames(1), {}},
      {"odd-answer", TFault::OddAnswers(1), {&kByte}},
      {"silent", TFault::SilentAfterAcks(1), {&kSilence}},
      {"late-ack", TFault::LateAcks(1), {&kLate}},
      {"bad-bcc", TFault::BadBlockChecks(1), {}},
      {"split", TFault::SplitReplies(1), {&kAt, &kPause}},
      {"trailing", TFault::TrailingBytes(1), {&kBytes}},
      {"garbage", TFault::Garbage(1), {&kBytes, &kAfter}},
      {"cause", TFault::WrongCauses(1, 0), {&kCause}, &kCause},
  }};
  return kActions;
}

const TAction& ActionOf(const toml::table& Event) {
  const toml::node* Do = Event.get("do");
  // With no do there is no value to point at, so the message carries the event's own position.
  if (!Do) Refuse(Event.source(), Tr("the event says nothing to do: do = one of {1}", {Listed(ActionNames())}));
  // The qualifier is needed: the variable being declared already hides the function of the same
  // name.
  const std::string_view Name = ::Name(*Do, "do");
  for (const TAction& Action : Actions())
    if (Action.Name == Name) return Action;
  Refuse(Do->source(), Tr("unknown action '{1}'; do = one of {2}", {Name, Listed(ActionNames())}));
}

uint8_t CommandByte(const toml::node& Node) {
  const std::string_view Word = Name(Node, "command");
  // Gathers the words passed over, so that when no row matches the message can list all of them.
  std::vector<std::string_view> Words;
  for (const TCommandRow& Row : CommandRows()) {
    if (Word == Row.Word) return Row.Byte;
    Words.push_back(Row.Word);
  }
  Refuse(Node.source(), Tr("unknown command '{1}'; the commands are {2}", {Word, Listed(Words)}));
}

// A key left out keeps the default of TOccasions, so an empty table changes nothing.
TOccasions ReadWhen(const toml::table& When) {
  OnlyKeys(When, {"command", "nth", "from", "every", "times"});
  TOccasions Occasions;
  if (const toml::node* Command = When.get("command")) Occasions.Command = CommandByte(*Command);
  // A short form: nth = 3 gives From 3 and Times 1. It returns early because the other three keys
  // have been ruled out.
  if (const toml::node* Nth = When.get("nth")) {
    if (When.contains("from") || When.contains("every") || When.contains("times"))
      Refuse(Nth->source(), Tr("nth names one occasion: it takes no from, every or times"));
    Occasions.From = WholeNumber(*Nth, "nth", 1, kMostOccasions);
    Occasions.Times = 1;
    return Occasions;
  }
  if (const toml::node* From = When.get("from")) Occasions.From = WholeNumber(*From, "from", 1, kMostOccasions);
  if (const toml::node* Every = When.get("every")) Occasions.Every = WholeNumber(*Every, "every", 1, kMostOccasions);
  if (const toml::node* Times = When.get("times")) Occasions.Times = WholeNumber(*Times, "times", 1, kMostOccasions);
  return Occasions;
}

}  // namespace

std::vector<std::string_view> ActionNames() {
  std::vector<std::string_view> Names;
  for (const TAction& Action : Actions()) Names.push_back(Action.Name);
  return Names;
}

TFaultRule ReadEvent(const toml::table& Event) {
  const TAction& Action = ActionOf(Event);
  // A copy, so that the settings of this event do not leak into the shared row.
  TFaultRule Rule{.Fault = Action.Fault};
  std::vector<std::string_view> Keys = {"when", "do"};
  for (const TSetting* Setting : Action.Settings) Keys.push_back(Setting->Key);
  // One pass over whatever keys the event has; each setting touches its own field, so their order
  // does not matter. For split with at = 5 alone, SplitAt becomes 5 and Pause keeps its default.
  for (auto&& [Key, Value] : Event) {
    if (Key.str() == "when") {
      Rule.When = ReadWhen(TableAt(Value, "when"));
      continue;
    }
    // By name: clang does not let a lambda capture a structured binding.
    const std::string_view Name = Key.str();
    const auto Setting = std::find_if(Action.Settings.begin(), Action.Settings.end(),
                                      [Name](const TSetting* Known) { return Known->Key == Name; });
    // The key do reaches this chain too: it is no setting, and ActionOf has already read it, so it
    // is passed over. Any other key is refused with the list of those that fit this action.
    if (Setting != Action.Settings.end())
      (*Setting)->Read(Value, Key.str(), Rule.Fault);
    else if (Key.str() != "do")
      Refuse(Key.source(),
             Tr("unknown setting '{1}' of {2}; here there are {3}", {Key.str(), Action.Name, Listed(Keys)}));
  }
  // Checked after the loop, so an unknown key is reported before a missing one.
  if (Action.Needed && !Event.contains(Action.Needed->Key))
    Refuse(Event.source(), Tr("do = \"{1}\" needs {2}", {Action.Name, Action.Needed->Key}));
  return Rule;
}
