#pragma once
// CLI11's help with its columns counted as a terminal shows them: CLI11 pads
// an option's or a subcommand's name by bytes, so a name holding Russian
// words (two bytes a letter) would leave its description short of the
// column where the others start.
#include <CLI/CLI.hpp>

class THelpFormatter : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* Option, bool IsPositional) const override;
  std::string make_subcommand(const CLI::App* Subcommand) const override;

 private:
  // "  Name" padded to the column width, then Description, its further
  // lines starting at that column; a Name too wide for it has its own line.
  std::string Entry(const std::string& Name, const std::string& Description) const;
};
