#include "BurnInSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "ComPortName.h"
#include "TextColumns.h"
#include "Translate.h"

namespace {

// The kinds of failure, in the order the table shows them.
constexpr TOutcome kFailureKinds[] = {TOutcome::DeviceError, TOutcome::NoReply, TOutcome::ShortReply,
                                      TOutcome::PortFailure};

// Their names in the table: in English the outcome's own name, as the JSON
// counts them, in the language in use otherwise.
std::string FailureLabel(TOutcome Kind) {
  switch (Kind) {
    case TOutcome::DeviceError: return Tr("device-error");
    case TOutcome::NoReply: return Tr("no-reply");
    case TOutcome::ShortReply: return Tr("short-reply");
    case TOutcome::PortFailure: return Tr("port-failure");
    default: return OutcomeName(Kind);
  }
}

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
// lines after the first indented. A field too long for a line of its own
// (a reason with paths in it) is wrapped between its words.
class TFieldLines {
 public:
  TFieldLines(std::ostream& Out, std::string Port) : FOut(Out), FLine(std::move(Port)), FNamed(!FLine.empty()) {}

  template <typename TNumber>
  void Add(const std::string& Name, TNumber Value) {
    std::string Field = Name;
    Add(Field.append(" ").append(std::to_string(Value)));
  }

  void Add(const std::string& Field) {
    if (FFields > 0 && TextColumns(FLine) + 2 + TextColumns(Field) > kColumns) Break();
    // After the port's name or another field; under the name's column when
    // the line has neither, and at the margin when there is no name at all.
    FLine += FLine.empty() ? (FNamed ? kIndent : "") : "  ";
    ++FFields;
    AddWords(Field);
  }

  // Head and its items on one line, one blank apart, wrapped between items.
  void AddList(const std::string& Head, const std::vector<std::string>& Items) {
    Add(Head);
    for (const std::string& Item : Items) {
      if (TextColumns(FLine) + 1 + TextColumns(Item) > kColumns)
        Continue();
      else
        FLine += " ";
      AddWords(Item);
    }
  }

  // Starts a new line for what follows.
  void Break() {
    if (FLine.empty()) return;
    FOut << FLine << "\n";
    FLine.clear();
    FFields = 0;
  }

 private:
  // The line goes on under the indent, a little further in.
  void Continue() {
    Break();
    FLine = std::string(FNamed ? kIndent : "").append("  ");
    ++FFields;
  }

  // Text's words on the line, the line broken before a word that would pass
  // the last column; a word longer than a line stands alone on its own.
  void AddWords(std::string_view Text) {
    bool First = true;
    for (size_t Start = 0; Start <= Text.size();) {
      const size_t End = std::min(Text.find(' ', Start), Text.size());
      const std::string_view Word = Text.substr(Start, End - Start);
      if (!First && TextColumns(FLine) + 1 + TextColumns(Word) > kColumns)
        Continue();
      else if (!First)
        FLine += " ";
      FLine += Word;
      First = false;
      Start = End + 1;
    }
  }

  static constexpr size_t kColumns = 79;
  static constexpr std::string_view kIndent = "       ";
  std::ostream& FOut;
  std::string FLine;
  bool FNamed;  // the lines stand under a port's name
  unsigned FFields = 0;
};

// The folder that holds every port's journal, when it is one folder: the
// table names it once, and each port's file by its name alone.
std::filesystem::path CommonJournalFolder(const std::vector<TPortSummary>& Ports) {
  std::filesystem::path Folder;
  for (const TPortSummary& Port : Ports) {
    if (Port.Journal.empty() || !Port.JournalStopped.empty()) continue;  // the table names no file for it
    const std::filesystem::path Parent = std::filesystem::path(Port.Journal).parent_path();
    if (Folder.empty())
      Folder = Parent;
    else if (Parent != Folder)
      return {};
  }
  return Folder;
}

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
  const std::filesystem::path JournalFolder = CommonJournalFolder(Report.Ports);
  for (const TPortSummary& Port : Report.Ports) {
    TFieldLines Lines(Out, ComPortLabel(Port.Port));
    if (!Port.Opened) {
      std::string Reason = Tr("not opened: {1}", {Port.NotOpenedReason});
      if (Port.FailedOpens > 0)
        Reason += Tr("; looked for it {1} more times in {2}",
                     {std::to_string(Port.FailedOpens), ClockText(WholeSeconds(Port.SecondsLost))});
      Lines.Add(Reason);
    } else {
      Lines.Add(Tr("cycles"), Port.CyclesDone);
      Lines.Add(Tr("commands"), Port.Commands);
      Lines.Add(Tr("succeeded"), Port.Succeeded);
      Lines.Break();
      if (Port.CutShort()) {
        Lines.Add(Tr("cut short: no command came to an end, so this port passed nothing"));
        Lines.Break();
      }
      for (TOutcome Kind : kFailureKinds) Lines.Add(FailureLabel(Kind), FailedOf(Port, Kind));
      Lines.Break();
      Lines.Add(Tr("notes_asked"), Port.NotesAsked);
      Lines.Add(Tr("dispensed"), Port.Dispensed);
      Lines.Add(Tr("rejected"), Port.Rejected);
      Lines.Add(Tr("meaningless_replies"), Port.MeaninglessReplies);
      Lines.Break();
      Lines.Add(Tr("exchange_ms median {1} p99 {2}", {Decimals(Port.MedianMs, 2), Decimals(Port.P99Ms, 2)}));
      Lines.Break();
      Lines.Add(Tr("outages"), Port.Outages);
      Lines.Add(Tr("seconds_lost {1}", {Decimals(Port.SecondsLost, 1)}));
      Lines.Add(Tr("failed_opens"), Port.FailedOpens);
      std::vector<std::string> Causes;
      if (Port.Causes.empty()) Causes.push_back(Tr("none"));
      for (const TCauseCount& Cause : Port.Causes) {
        std::string Item = std::to_string(Cause.Code);
        Causes.push_back(Item.append(" \"").append(Cause.Text).append("\" x").append(std::to_string(Cause.Count)));
      }
      Lines.Break();
      Lines.AddList(Tr("error_causes"), Causes);
    }
    // A journal that stopped is not the port's whole record: the reason names the file.
    if (!Port.JournalStopped.empty()) {
      Lines.Break();
      Lines.Add(Tr("journal stopped: {1}", {Port.JournalStopped}));
    } else if (!Port.Journal.empty()) {
      Lines.Break();
      Lines.Add(Tr("journal {1}",
                   {JournalFolder.empty() ? Port.Journal : std::filesystem::path(Port.Journal).filename().string()}));
    }
    Lines.Break();
  }
  if (!JournalFolder.empty()) {
    TFieldLines Lines(Out, "");
    Lines.Add(Tr("journals in {1}", {JournalFolder.string()}));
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
