// The burn-in's summary table: it fits 80 columns whatever its figures, and
// names its figures with the words of the JSON summary; a port cut short,
// what stopped the run and a journal that stopped are said in both.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "BurnInSummary.h"
#include "CommandWords.h"
#include "Language.h"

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
        "error_causes 110 \"Error couse: Good\" x9", "journal com255.log", "journals in /j"})
    EXPECT_NE(Out.str().find(Figure), std::string::npos) << Figure << " not in:\n" << Out.str();
}

size_t Columns(const std::string& Line) {
  size_t Count = 0;
  for (const char Byte : Line) Count += (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
  return Count;
}

// A Russian technician with a long (but real) home folder name, the longest
// error causes and a port that would not open: the figures are named in Russian and every
// line, counted in characters, still fits 80 columns.
TEST(BurnInTable, InRussianNamesItsFiguresInRussianAndFitsEightyColumns) {
  TBurnInPlan Plan;
  Plan.Sequence = ParseCommandWords({"status, dispense-both 1 1"});
  const std::string Home = "/home/konstantin.konstantinopolsky";
  const std::string Folder = Home + "/.local/state/tovrin-kesmar/journal";
  TPortSummary Port;
  Port.Port = 17;
  Port.Opened = true;
  Port.Journal = Folder + "/kesmar-cli_COM17_2026-12-15_09-31-24.log";
  Port.CyclesDone = Port.Commands = Port.Succeeded = 5;
  Port.Causes = {{.Code = 130, .Text = "Error couse: Counting Error(between CHK3,4 Sensor and DIV Sensor)", .Count = 3},
                 {.Code = 131, .Text = "Error couse: Counting Error(between EJT Sensor and EXIT Sensor)", .Count = 2},
                 {.Code = 129, .Text = "Error couse: Counting Error(between DIV Sensor and EJT Sensor)", .Count = 1}};
  TPortSummary Other = Port;
  Other.Port = 18;
  Other.Journal = Folder + "/kesmar-cli_COM18_2026-12-15_09-31-24.log";
  TPortSummary Closed;
  Closed.Port = 19;
  Closed.NotOpenedReason = "COM19 не назначен в карте портов, а /dev/ttyS18 не существует; назначьте его: mkdir -p " +
                           Home + "/.config/tovrin-kesmar/ports && ln -s /dev/ttyUSB0 " + Home +
                           "/.config/tovrin-kesmar/ports/com19";
  const TBurnInReport Report{Plan, {Port, Other, Closed}, std::chrono::seconds(65), ""};
  UseLanguage(TLanguage::Russian);
  std::ostringstream Out;
  PrintBurnInTable(Report, Out);
  UseLanguage(TLanguage::English);

  const std::string Text = Out.str();
  for (const std::string& Line : LinesOf(Text)) EXPECT_LE(Columns(Line), 80u) << Line;
  for (const char* Russian : {"циклов 5", "успешно 5", "банкнот запрошено 0",
                              "причины ошибок:", "журнал kesmar-cli_COM17_", "журналы в папке"})
    EXPECT_NE(Text.find(Russian), std::string::npos) << Russian << " not in:\n" << Text;
  for (const char* English : {"cycles", "succeeded", "notes_asked", "outages", "seconds_lost", "failed_opens",
                              "error_causes", "exchange_ms", "device-error", "journal "})
    EXPECT_EQ(Text.find(English), std::string::npos) << English << " in:\n" << Text;
  // Wrapped, nothing lost: every cause and the whole reason are there.
  std::string Joined;
  for (const std::string& Line : LinesOf(Text)) Joined.append(Line.substr(Line.find_first_not_of(' '))).append(" ");
  EXPECT_NE(Joined.find("131 \"Error couse: Counting Error(between EJT Sensor and EXIT Sensor)\" x2"),
            std::string::npos)
      << Text;
  EXPECT_NE(Joined.find(Closed.NotOpenedReason), std::string::npos) << Text;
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
