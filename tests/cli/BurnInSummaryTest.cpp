// The burn-in's summary table: it fits 80 columns whatever its figures, and
// names its figures with the words of the JSON summary; a port cut short,
// what stopped the run and a journal that stopped are said in both.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "BurnInSummary.h"
#include "CommandWords.h"

namespace {

std::vector<std::string> LinesOf(const std::string& Text) {
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  return Lines;
}

TEST(BurnInTable, FitsEightyColumnsWithTheJsonWordsForItsFigures) {
  TBurnInPlan Plan;
  Plan.Sequence = ParseCommandWords({"status, dispense-both 1 1"});
  TPortSummary Port;
  Port.Port = 255;
  Port.Opened = true;
  Port.Journal = "/j/com255.log";
  Port.CyclesDone = 123456789012;
  Port.Commands = 246913578024;
  Port.Succeeded = 246913578000;
  Port.Failed = {{TOutcome::DeviceError, 11}, {TOutcome::NoReply, 2222222222}, {TOutcome::PortFailure, 4}};
  Port.Causes = {{.Code = 110, .Text = "Error couse: Good", .Count = 9}};
  Port.NotesAsked = 9876543210;
  Port.Dispensed = 9876543200;
  Port.Rejected = 10;
  Port.MedianMs = 12.5;
  Port.P99Ms = 183719.9;
  const TBurnInReport Report{Plan, {Port}, std::chrono::seconds(3725), "Ctrl+C"};
  std::ostringstream Out;
  PrintBurnInTable(Report, Out);

  const std::vector<std::string> Lines = LinesOf(Out.str());
  ASSERT_GE(Lines.size(), 3u) << Out.str();
  EXPECT_EQ(Lines[0], "Burn-in of 1 port in 1:02:05, stopped by Ctrl+C");
  EXPECT_EQ(Lines[1], "sequence \"status, dispense-both 1 1\"");
  for (const std::string& Line : Lines) EXPECT_LE(Line.size(), 80u) << Line;
  EXPECT_TRUE(Lines[2].starts_with("COM255  cycles 123456789012")) << Lines[2];
  for (const char* Figure :
       {"succeeded 246913578000", "device-error 11", "no-reply 2222222222", "short-reply 0", "port-failure 4",
        "notes_asked 9876543210", "dispensed 9876543200", "rejected 10", "meaningless_replies 0",
        "exchange_ms median 12.50 p99 183719.90", "outages 0", "seconds_lost 0.0", "failed_opens 0",
        "error_causes 110 \"Error couse: Good\" x9", "journal /j/com255.log"})
    EXPECT_NE(Out.str().find(Figure), std::string::npos) << Figure << " not in:\n" << Out.str();
}

// A port that opened but saw no command to its end (a device that ACKs and
// never replies, in a run shorter than a reply may take) passed nothing,
// and both summaries say so; one that ran commands is not cut short.
TEST(BurnInSummary, APortThatCompletedNoCommandWasCutShort) {
  TBurnInPlan Plan;
  Plan.Sequence = ParseCommandWords({"status"});
  TPortSummary Silent;
  Silent.Port = 19;
  Silent.Opened = true;
  TPortSummary Running = Silent;
  Running.Port = 20;
  Running.Commands = Running.Succeeded = 7;
  const TBurnInReport Report{Plan, {Silent, Running}, std::chrono::seconds(5), ""};
  std::ostringstream Table;
  PrintBurnInTable(Report, Table);
  std::ostringstream Json;
  PrintBurnInJson(Report, Json);

  const std::vector<std::string> Lines = LinesOf(Table.str());
  ASSERT_GE(Lines.size(), 4u) << Table.str();
  EXPECT_EQ(Lines[2], "COM19  cycles 0  commands 0  succeeded 0");
  EXPECT_EQ(Lines[3], "       cut short: no command came to an end, so this port passed nothing");
  EXPECT_EQ(Table.str().find("cut short", Table.str().find("COM20")), std::string::npos) << Table.str();
  const nlohmann::json Summary = nlohmann::json::parse(Json.str());
  EXPECT_EQ(Summary["ports"][0]["cut_short"], true);
  EXPECT_EQ(Summary["ports"][1]["cut_short"], false);
}

// SIGTERM ended the run, and the journal stopped on a full disk.
TEST(BurnInSummary, SaysWhatStoppedTheRunAndWhichJournalStopped) {
  TBurnInPlan Plan;
  Plan.Sequence = ParseCommandWords({"status"});
  TPortSummary Port;
  Port.Port = 2;
  Port.Opened = true;
  Port.Journal = "/j/com2.log";
  Port.JournalStopped = "cannot write /j/com2.log: No space left on device";
  const TBurnInReport Report{Plan, {Port}, std::chrono::seconds(5), "SIGTERM"};
  std::ostringstream Table, Json;
  PrintBurnInTable(Report, Table);
  PrintBurnInJson(Report, Json);

  const std::vector<std::string> Lines = LinesOf(Table.str());
  ASSERT_FALSE(Lines.empty());
  EXPECT_EQ(Lines[0], "Burn-in of 1 port in 0:05, stopped by SIGTERM");
  EXPECT_EQ(Lines.back(), "       journal stopped: cannot write /j/com2.log: No space left on device");
  EXPECT_EQ(Table.str().find("journal /j/"), std::string::npos) << "named as if it were whole:\n" << Table.str();
  for (const char* Pair :
       {R"("interrupted":true,"stopped_by":"SIGTERM")",
        R"("journal":"/j/com2.log","journal_stopped":"cannot write /j/com2.log: No space left on device")"})
    EXPECT_NE(Json.str().find(Pair), std::string::npos) << Pair << " not in:\n" << Json.str();
}

}  // namespace
