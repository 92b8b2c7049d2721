#include "ValueOptions.h"

#include "DecimalNumber.h"
#include "NearestName.h"
#include "Translate.h"

namespace {

// How CLI11 ends its complaint about "--trace=yes", after the flag's name.
constexpr std::string_view kFlagWithValue = " was given a disallowed flag override";

// The long names of App's options, as they are typed: "--upper".
std::vector<std::string> OptionNames(const CLI::App& App) {
  std::vector<std::string> Names;
  for (const CLI::Option* Option : App.get_options())
    for (const std::string& Name : Option->get_lnames()) Names.push_back("--" + Name);
  return Names;
}

// The first argument no option took, of App or of the subcommand being
// read, and that command's options, one of which it may be a slip of.
std::string Unexpected(const CLI::App& App) {
  for (const CLI::App* Command : App.get_subcommands())
    if (const std::string Said = Unexpected(*Command); !Said.empty()) return Said;
  const std::vector<std::string> Extras = App.remaining();
  if (Extras.empty()) return "";
  const std::string Word = Extras.front().substr(0, Extras.front().find('='));
  const std::string Meant = Word.starts_with("--") ? NearestName(Word, OptionNames(App)) : "";
  return Meant.empty() ? Tr("{1}: unknown option", {Word})
                       : Tr("{1}: unknown option; did you mean {2}?", {Word, Meant});
}

}  // namespace

std::string TValueOptions::NumberName() { return Tr("N"); }

CLI::Validator TValueOptions::DecimalFrom(int64_t Low, int64_t High) {
  return CLI::Validator(
      [Low, High](std::string& Text) {
        try {
          Text = std::to_string(DecimalNumber(Text, Low, High));
          return std::string();
        } catch (const TBadNumber& Bad) {
          return std::string(Bad.what());
        }
      },
      "", "decimal");
}

CLI::Option* TValueOptions::Text(CLI::App& App, const std::string& Name, std::string& Value,
                                 const std::string& Description, const std::string& TypeName, const char* Needs) {
  return Note(App, App.add_option(Name, Value, Description)->type_name(TypeName), Needs);
}

CLI::Option* TValueOptions::Reader(CLI::App& App, const std::string& Name, std::function<void(const std::string&)> Read,
                                   const std::string& Description, const std::string& TypeName, const char* Needs) {
  const auto ReadOrRefuse = [Name, Read = std::move(Read)](const std::string& Value) {
    try {
      Read(Value);
    } catch (const std::invalid_argument& Mistake) {
      throw CLI::ValidationError(Name, Mistake.what());
    }
  };
  return Note(
      App,
      App.add_option_function<std::string>(Name, ReadOrRefuse, Description)->type_name(TypeName)->trigger_on_parse(),
      Needs);
}

CLI::Option* TValueOptions::Note(CLI::App& App, CLI::Option* Option, const char* Needs) {
  FNeeds.push_back({&App, Option, Needs});
  return Option;
}

// CLI11 says "--check: 1 required N missing" of a value left out. The option
// is the one of that name in the subcommand being read: a subcommand counts
// as parsed as soon as its name is read.
bool TValueOptions::LeftOut(const TNeed& Need, const std::string& Complaint) {
  const bool BeingRead = Need.App->get_parent() ? Need.App->parsed() : Need.App->get_subcommands().empty();
  return BeingRead &&
         Complaint == Need.Option->get_name() + ": 1 required " + Need.Option->get_type_name() + " missing";
}

std::string TValueOptions::Reason(const CLI::App& App, const CLI::ParseError& Mistake) const {
  if (dynamic_cast<const CLI::ExtrasError*>(&Mistake))
    if (const std::string Said = Unexpected(App); !Said.empty()) return Said;
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&Mistake)) {
    if (const std::string Said = Mistake.what(); Said.ends_with(kFlagWithValue))
      return Tr("--{1} takes no value", {Said.substr(0, Said.size() - kFlagWithValue.size())});
    for (const TNeed& Need : FNeeds)
      if (LeftOut(Need, Mistake.what()))
        return Tr(
            "{1} needs {2}",
            {(Need.App->get_parent() ? Need.App->get_name() + " " : "") + Need.Option->get_name(), Tr(Need.Needs)});
  }
  return Mistake.what();
}
