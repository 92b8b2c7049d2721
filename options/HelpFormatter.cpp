/*
 * Lays out the help's options and subcommands through one shared Entry, which measures names in
 * terminal columns, not bytes.
 */
#include "HelpFormatter.h"

#include "TextColumns.h"

std::string THelpFormatter::make_option(const CLI::Option* Option, bool IsPositional) const {
  return Entry(make_option_name(Option, IsPositional) + make_option_opts(Option), make_option_desc(Option));
}

std::string THelpFormatter::make_subcommand(const CLI::App* Subcommand) const {
  return Entry(Subcommand->get_display_name(true), Subcommand->get_description());
}

std::string THelpFormatter::Entry(const std::string& Name, const std::string& Description) const {
  const std::size_t Width = get_column_width();
  const std::string Indent(Width, ' ');
  std::string Text = "  " + Name;
  const std::size_t Columns = TextColumns(Text);
  // With a width of 30, a text of 29 columns gets one space of padding; one of 30 would touch its
  // description, which therefore starts on the next line.
  if (!Description.empty() && Columns >= Width)
    Text += "\n" + Indent;
  else if (Columns < Width)
    Text.append(Width - Columns, ' ');
  for (const char Character : Description) {
    Text += Character;
    if (Character == '\n') Text += Indent;
  }
  return Text + "\n";
}
