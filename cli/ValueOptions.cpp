#include "ValueOptions.h"

#include "DecimalNumber.h"
#include "Translate.h"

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
                                 const std::string& Description, const char* TypeName, const char* Needs) {
  return Note(App, App.add_option(Name, Value, Description)->type_name(TypeName), Needs);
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

std::string TValueOptions::Reason(const CLI::ParseError& Mistake) const {
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&Mistake))
    for (const TNeed& Need : FNeeds)
      if (LeftOut(Need, Mistake.what()))
        return Tr(
            "{1} needs {2}",
            {(Need.App->get_parent() ? Need.App->get_name() + " " : "") + Need.Option->get_name(), Tr(Need.Needs)});
  return Mistake.what();
}
