#include "BurnInSummary.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

namespace {

// The kinds of failure, in the order the table shows them.
constexpr TOutcome kFailureKinds[] = {TOutcome::DeviceError, TOutcome::NoReply, TOutcome::ShortReply,
                                      TOutcome::PortFailure};

uint64_t FailedOf(const TPortSummary& Port, TOutcome Kind) {
  const auto Found = Port.Failed.find(Kind);
  return Found == Port.Failed.end() ? 0 : Found->second;
}

double Seconds(std::chrono::steady_clock::duration Elapsed) {
  return std::chrono::duration<double>(Elapsed).count();
}

std::chrono::seconds WholeSeconds(double Seconds) { return std::chrono::seconds(std::llround(Seconds)); }

}  // namespace

std::string SequenceText(const std::vector<TCommandWord>& Sequence) {
  std::string Text;
  for (const TCommandWord& Word : Sequence) Text += (Text.empty() ? "" : ", ") + Word.Text();
  return Text;
}

void PrintBurnInTable(const TBurnInReport& Report, std::ostream& Out) {
  char Line[512];
  Out << "Burn-in of " << Report.Ports.size() << (Report.Ports.size() == 1 ? " port" : " ports") << ", sequence \""
      << SequenceText(Report.Plan.Sequence) << "\", "
      << ClockText(std::chrono::duration_cast<std::chrono::seconds>(Report.Elapsed))
      << (Report.Interrupted ? ", stopped by Ctrl+C" : "") << "\n";
  std::snprintf(Line, sizeof Line, "%-6s %7s %9s %9s %9s %9s %9s %9s %7s %9s %8s %11s %10s %8s %7s %8s\n", "port",
                "cycles", "commands", "succeeded", "dev-error", "no-reply", "short", "port-fail", "asked", "dispensed",
                "rejected", "meaningless", "median ms", "p99 ms", "outages", "lost s");
  Out << Line;
  for (const TPortSummary& Port : Report.Ports) {
    const std::string Name = "COM" + std::to_string(Port.Port);
    if (!Port.Opened) {
      Out << Name << "   not opened: " << Port.NotOpenedReason;
      if (Port.FailedOpens > 0)
        Out << "; looked for it " << Port.FailedOpens << " more times in " << ClockText(WholeSeconds(Port.SecondsLost));
      Out << "\n";
      continue;
    }
    std::snprintf(Line, sizeof Line,
                  "%-6s %7llu %9llu %9llu %9llu %9llu %9llu %9llu %7ld %9ld %8ld %11llu %10.2f %8.2f %7llu %8.1f\n",
                  Name.c_str(), static_cast<unsigned long long>(Port.CyclesDone),
                  static_cast<unsigned long long>(Port.Commands), static_cast<unsigned long long>(Port.Succeeded),
                  static_cast<unsigned long long>(FailedOf(Port, kFailureKinds[0])),
                  static_cast<unsigned long long>(FailedOf(Port, kFailureKinds[1])),
                  static_cast<unsigned long long>(FailedOf(Port, kFailureKinds[2])),
                  static_cast<unsigned long long>(FailedOf(Port, kFailureKinds[3])), Port.NotesAsked, Port.Dispensed,
                  Port.Rejected, static_cast<unsigned long long>(Port.MeaninglessReplies), Port.MedianMs, Port.P99Ms,
                  static_cast<unsigned long long>(Port.Outages), Port.SecondsLost);
    Out << Line;
  }
  for (const TPortSummary& Port : Report.Ports) {
    if (Port.Causes.empty() && Port.Journal.empty()) continue;
    Out << "COM" << Port.Port << " error causes:";
    if (Port.Causes.empty()) Out << " none";
    for (const TCauseCount& Cause : Port.Causes) Out << "  " << Cause.Code << " \"" << Cause.Text << "\" x" << Cause.Count;
    Out << "\n  journal: " << Port.Journal << "\n";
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
    Ports.push_back(Object);
  }
  const ordered_json Summary = {{"type", "burn-in"},
                                {"sequence", SequenceText(Report.Plan.Sequence)},
                                {"elapsed_s", Seconds(Report.Elapsed)},
                                {"interrupted", Report.Interrupted},
                                {"ports", Ports}};
  Out << Summary.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << std::endl;
}
