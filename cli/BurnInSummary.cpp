#include "BurnInSummary.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>

#include "ComPortName.h"
#include "Translate.h"

namespace {

// The kinds of failure, in the order the table shows them.
constexpr TOutcome kFailureKinds[] = {TOutcome::DeviceError, TOutcome::NoReply, TOutcome::ShortReply,
                                      TOutcome::PortFailure};

uint64_t FailedOf(const TPortSummary& Port, TOutcome Kind) {
  const auto Found = Port.Failed.find(Kind);
  return Found == Port.Failed.end() ? 0 : Found->second;
}

double Seconds(std::chrono::steady_clock::duration Elapsed) { return std::chrono::duration<double>(Elapsed).count(); }

std::chrono::seconds WholeSeconds(double Seconds) { return std::chrono::seconds(std::llround(Seconds)); }

std::string Decimals(double Value, int Places) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%.*f", Places, Value);
  return Text;
}

// A port's part of the summary: its name, then "name value" fields, as many
// to a line as fit in 80 columns and each group on a line of its own, the
// lines after the first indented.
class TFieldLines {
 public:
  TFieldLines(std::ostream& Out, std::string Port) : FOut(Out), FLine(std::move(Port)) {}

  template <typename TNumber>
  void Add(const std::string& Name, TNumber Value) {
    Add(Name + " " + std::to_string(Value));
  }

  void Add(const std::string& Field) {
    if (FFields > 0 && FLine.size() + 2 + Field.size() > kColumns) Break();
    FLine += FLine.empty() ? kIndent + Field : "  " + Field;
    ++FFields;
  }

  // Starts a new line for what follows.
  void Break() {
    if (FLine.empty()) return;
    FOut << FLine << "\n";
    FLine.clear();
    FFields = 0;
  }

 private:
  static constexpr size_t kColumns = 79;
  static constexpr const char* kIndent = "       ";
  std::ostream& FOut;
  std::string FLine;
  unsigned FFields = 0;
};

}  // namespace

std::string SequenceText(const std::vector<TCommandWord>& Sequence) {
  std::string Text;
  for (const TCommandWord& Word : Sequence) Text += (Text.empty() ? "" : ", ") + Word.Text();
  return Text;
}

void PrintBurnInTable(const TBurnInReport& Report, std::ostream& Out) {
  const std::string PortCount = std::to_string(Report.Ports.size());
  const std::string Elapsed = ClockText(std::chrono::duration_cast<std::chrono::seconds>(Report.Elapsed));
  Out << (Report.Ports.size() == 1 ? Tr("Burn-in of {1} port in {2}", {PortCount, Elapsed})
                                   : Tr("Burn-in of {1} ports in {2}", {PortCount, Elapsed}))
      << (Report.StoppedBy.empty() ? "" : Tr(", stopped by {1}", {Report.StoppedBy})) << "\n"
      << Tr("sequence \"{1}\"", {SequenceText(Report.Plan.Sequence)}) << "\n";
  for (const TPortSummary& Port : Report.Ports) {
    TFieldLines Lines(Out, ComPortLabel(Port.Port));
    if (!Port.Opened) {
      std::string Reason = Tr("not opened: {1}", {Port.NotOpenedReason});
      if (Port.FailedOpens > 0)
        Reason += Tr("; looked for it {1} more times in {2}",
                     {std::to_string(Port.FailedOpens), ClockText(WholeSeconds(Port.SecondsLost))});
      Lines.Add(Reason);
    } else {
      Lines.Add("cycles", Port.CyclesDone);
      Lines.Add("commands", Port.Commands);
      Lines.Add("succeeded", Port.Succeeded);
      Lines.Break();
      if (Port.CutShort()) {
        Lines.Add(Tr("cut short: no command came to an end, so this port passed nothing"));
        Lines.Break();
      }
      for (TOutcome Kind : kFailureKinds) Lines.Add(OutcomeName(Kind), FailedOf(Port, Kind));
      Lines.Break();
      Lines.Add("notes_asked", Port.NotesAsked);
      Lines.Add("dispensed", Port.Dispensed);
      Lines.Add("rejected", Port.Rejected);
      Lines.Add("meaningless_replies", Port.MeaninglessReplies);
      Lines.Break();
      Lines.Add("exchange_ms median " + Decimals(Port.MedianMs, 2) + " p99 " + Decimals(Port.P99Ms, 2));
      Lines.Break();
      Lines.Add("outages", Port.Outages);
      Lines.Add("seconds_lost " + Decimals(Port.SecondsLost, 1));
      Lines.Add("failed_opens", Port.FailedOpens);
      std::string Causes = "error_causes";
      if (Port.Causes.empty()) Causes += " none";
      for (const TCauseCount& Cause : Port.Causes)
        Causes.append(" ")
            .append(std::to_string(Cause.Code))
            .append(" \"")
            .append(Cause.Text)
            .append("\" x")
            .append(std::to_string(Cause.Count));
      Lines.Break();
      Lines.Add(Causes);
    }
    // A journal that stopped is not the port's whole record: the reason names the file.
    if (!Port.JournalStopped.empty()) {
      Lines.Break();
      Lines.Add(Tr("journal stopped: {1}", {Port.JournalStopped}));
    } else if (!Port.Journal.empty()) {
      Lines.Break();
      Lines.Add("journal " + Port.Journal);
    }
    Lines.Break();
  }
  Out << std::flush;
}

void PrintBurnInJson(const TBurnInReport& Report, std::ostream& Out) {
  using nlohmann::ordered_json;
  ordered_json Ports = ordered_json::array();
  for (const TPortSummary& Port : Report.Ports) {
    ordered_json Object = {{"port", Port.Port}, {"opened", Port.Opened}};
    if (!Port.Opened) {
      Object["reason"] = Port.NotOpenedReason;
    } else {
      ordered_json Failed = ordered_json::object();
      for (TOutcome Kind : kFailureKinds) Failed[OutcomeName(Kind)] = FailedOf(Port, Kind);
      ordered_json Causes = ordered_json::array();
      for (const TCauseCount& Cause : Port.Causes)
        Causes.push_back({{"code", Cause.Code}, {"text", Cause.Text}, {"count", Cause.Count}});
      Object.update(ordered_json{{"cycles", Port.CyclesDone},
                                 {"commands", Port.Commands},
                                 {"succeeded", Port.Succeeded},
                                 {"cut_short", Port.CutShort()},
                                 {"failed", Failed},
                                 {"error_causes", Causes},
                                 {"notes_asked", Port.NotesAsked},
                                 {"dispensed", Port.Dispensed},
                                 {"rejected", Port.Rejected},
                                 {"meaningless_replies", Port.MeaninglessReplies},
                                 {"exchange_ms", {{"median", Port.MedianMs}, {"p99", Port.P99Ms}}}});
    }
    Object.update(ordered_json{
        {"outages", Port.Outages}, {"seconds_lost", Port.SecondsLost}, {"failed_opens", Port.FailedOpens}});
    Object["journal"] = Port.Journal;
    Object["journal_stopped"] = Port.JournalStopped.empty() ? ordered_json() : ordered_json(Port.JournalStopped);
    Ports.push_back(Object);
  }
  const ordered_json Summary = {
      {"type", "burn-in"},
      {"sequence", SequenceText(Report.Plan.Sequence)},
      {"elapsed_s", Seconds(Report.Elapsed)},
      {"interrupted", !Report.StoppedBy.empty()},
      {"stopped_by", Report.StoppedBy.empty() ? ordered_json() : ordered_json(Report.StoppedBy)},
      {"ports", Ports}};
  Out << Summary.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << std::endl;
}
