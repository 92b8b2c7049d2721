/*
 * Writes log lines and command outcomes to a stream in one of two forms behind a common interface:
 * plain text, or one JSON object to a line. The text form prints the log lines and ignores the
 * other two calls; the JSON form writes an object for each call, and its "type" is "line",
 * "command" or "port". Both keep a reference to the caller's stream, which must outlive them, and
 * flush after each line so that a program reading a pipe needn't wait for it.
 */
#include "CommandOutput.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "Timestamp.h"

namespace {

class TTextOutput : public TCommandOutput {
 public:
  explicit TTextOutput(std::ostream& Out) : FOut(Out) {}
  void Line(const TLogReport& Report) override { FOut << Report.Line << std::endl; }
  // The lines have told it all; what a person needs beyond them goes to
  // standard error, from the caller.
  void Command(unsigned, const TCommandRecord&) override {}
  void PortNotOpened(unsigned, const std::string&) override {}

 private:
  std::ostream& FOut;
};

class TJsonOutput : public TCommandOutput {
 public:
  explicit TJsonOutput(std::ostream& Out) : FOut(Out) {}

  void Line(const TLogReport& Report) override {
    // The ordered kind of object keeps its keys as written here; the plain one would sort them by
    // name.
    nlohmann::ordered_json Object = {{"type", "line"},      {"time", LocalTimestamp(Report.At)},
                                     {"port", Report.Port}, {"code", Report.Code},
                                     {"text", Report.Text}, {"line", Report.Line}};
    // "fields" is left out when the line has none, so a reader must take it as optional. Of two
    // fields with one name, the later value stays.
    if (!Report.Fields.empty()) {
      nlohmann::ordered_json& Values = Object["fields"] = nlohmann::ordered_json::object();
      for (const TResultField& Field : Report.Fields) Values[Field.Name] = Field.Value;
    }
    Emit(Object);
  }

  void Command(unsigned Port, const TCommandRecord& Record) override {
    // The time is that of this call, while a line carries its report's own time.
    nlohmann::ordered_json Object = {{"type", "command"},
                                     {"time", LocalTimestamp(std::chrono::system_clock::now())},
                                     {"port", Port},
                                     {"command", Record.Word.Text()},
                                     {"outcome", OutcomeName(Record.Outcome)},
                                     {"result", Record.Result},
                                     {"duration_ms", Record.Milliseconds}};
    // Code 0 means that no cause came, and the key is then left out.
    if (Record.CauseCode != 0) Object["error_cause"] = {{"code", Record.CauseCode}, {"text", Record.CauseText}};
    if (!Record.Failure.empty()) Object["failure"] = Record.Failure;
    Emit(Object);
  }

  void PortNotOpened(unsigned Port, const std::string& Reason) override {
    // A list of pairs that each begin with a string becomes an object, not an array.
    Emit({{"type", "port"},
          {"time", LocalTimestamp(std::chrono::system_clock::now())},
          {"port", Port},
          {"opened", false},
          {"reason", Reason}});
  }

 private:
  // Texts of a failure may carry bytes that are not UTF-8; they are replaced
  // rather than ending the output.
  void Emit(const nlohmann::ordered_json& Object) {
    // An indent of -1 keeps the object on one line; line breaks within texts are escaped, so one
    // line is one object.
    FOut << Object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << std::endl;
  }

  std::ostream& FOut;
};

}  // namespace

std::unique_ptr<TCommandOutput> MakeTextOutput(std::ostream& Out) { return std::make_unique<TTextOutput>(Out); }
std::unique_ptr<TCommandOutput> MakeJsonOutput(std::ostream& Out) { return std::make_unique<TJsonOutput>(Out); }
