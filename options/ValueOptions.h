#pragma once
// The options of our programs that take a value. CLI11 would read 010 as
// octal and 0x3c as hexadecimal; a number option here reads its text by
// DecimalNumber first and hands CLI11 plain decimal digits, or refuses it
// with the reason. An option given without its value is named in the usage
// message with what it needs, and a mistyped one with the option it is a
// slip of.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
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
    return Note(App,
                App.add_option(Name, Value, Description)->type_name(NumberName())->transform(DecimalFrom(Low, High)),
                Needs);
  }
  // Adds Name to App: a text, which the program reads itself (a port list,
  // a time, a sequence). TypeName is the value's name in the help, in the
  // language in use.
  CLI::Option* Text(CLI::App& App, const std::string& Name, std::string& Value, const std::string& Description,
                    const std::string& TypeName, const char* Needs);
  // Adds Name to App: a text handed to Read as soon as it is read, so that
  // several such options act in the order given. What Read refuses by
  // throwing std::invalid_argument is a usage error naming the option.
  CLI::Option* Reader(CLI::App& App, const std::string& Name, std::function<void(const std::string&)> Read,
                      const std::string& Description, const std::string& TypeName, const char* Needs);

  // The usage message for a parse error of App's command line: which option
  // came without its value and what it needs ("ports --check needs the
  // number of the COM port to check"), which one is unknown and what it may
  // be a slip of ("--uper: unknown option; did you mean --upper?"), or
  // CLI11's own text for any other mistake.
  std::string Reason(const CLI::App& App, const CLI::ParseError& Mistake) const;

  // The value name of a number in the help, in the language in use.
  static std::string NumberName();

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
