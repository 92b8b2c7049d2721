#pragma once
// The options of kesmar-cli that take a value. CLI11 would read 010 as
// octal and 0x3c as hexadecimal; a number option here reads its text by
// DecimalNumber first and hands CLI11 plain decimal digits, or refuses it
// with the reason. An option given without its value is named in the usage
// message with what it needs.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

class TValueOptions {
 public:
  // Adds Name to App: a whole number from Low to High into Value. Needs
  // says what the number is, e.g. "the number of the COM port to check"; it
  // is marked with TrLater and translated when the usage message is made.
  template <typename TNumber>
  CLI::Option* Number(CLI::App& App, const std::string& Name, TNumber& Value, const std::string& Description,
                      int64_t Low, int64_t High, const char* Needs) {
    return Note(App, App.add_option(Name, Value, Description)->type_name("N")->transform(DecimalFrom(Low, High)),
                Needs);
  }
  // Adds Name to App: a text, which the program reads itself (a port list,
  // a time, a sequence).
  CLI::Option* Text(CLI::App& App, const std::string& Name, std::string& Value, const std::string& Description,
                    const char* TypeName, const char* Needs);

  // The usage message for a parse error: which option came without its
  // value and what it needs ("ports --check needs the number of the COM
  // port to check"), or CLI11's own text for any other mistake.
  std::string Reason(const CLI::ParseError& Mistake) const;

 private:
  struct TNeed {
    CLI::App* App;
    CLI::Option* Option;
    const char* Needs;
  };

  static CLI::Validator DecimalFrom(int64_t Low, int64_t High);
  static bool LeftOut(const TNeed& Need, const std::string& Complaint);
  CLI::Option* Note(CLI::App& App, CLI::Option* Option, const char* Needs);

  std::vector<TNeed> FNeeds;
};
