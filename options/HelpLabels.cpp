#include "HelpLabels.h"

#include "HelpFormatter.h"
#include "Translate.h"

void TranslateHelpLabels(CLI::App& App) {
  // A subcommand starts with its parent's formatter, labels and all.
  if (!std::dynamic_pointer_cast<THelpFormatter>(App.get_formatter()))
    App.formatter(std::make_shared<THelpFormatter>());
  const auto Formatter = App.get_formatter();
  Formatter->label("Usage", Tr("Usage"));
  Formatter->label("OPTIONS", Tr("OPTIONS"));
  Formatter->label("SUBCOMMAND", Tr("SUBCOMMAND"));
  Formatter->label("SUBCOMMANDS", Tr("SUBCOMMANDS"));
  Formatter->label("Positionals", Tr("Positionals"));
  Formatter->label("REQUIRED", Tr("REQUIRED"));
  Formatter->label("Excludes", Tr("Excludes"));
  Formatter->label("Needs", Tr("Needs"));
  Formatter->label("Env", Tr("Env"));
  App.option_defaults()->group(Tr("Options"));
  App.group(Tr("Subcommands"));
  // Made again, so that it stands under the heading just set.
  App.set_help_flag("-h,--help", Tr("Print this help message and exit"));
}
