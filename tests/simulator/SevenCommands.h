/*
 * Runs each command of the driver beside the exact bytes and log entries it should lead to, so
 * that a suite can check both sides of the line from one table. A suite attaches a TReportLog
 * before it calls Run, then compares the frame, the reply's payload and the two reports with the
 * case.
 */
#pragma once
// The seven commands against the virtual dispenser with its default
// cassettes: what the driver sends, what the device answers and what the
// driver logs. Shared by the virtual-line and the pseudo-terminal suites.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Dispenser.h"
#include "Report.h"

// Collects what a driver reports.
struct TReportLog {
  std::vector<TReport> Reports;
  // Replaces whatever handler the driver had. The handler keeps the address of this log, so the
  // log must neither move nor end while the driver can still report.
  void Attach(TDispenser& Driver) {
    Driver.OnMessage = [this](int32_t Code, const std::string& Text) { Reports.push_back({Code, Text}); };
  }
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> Codes;
    for (const TReport& Report : Reports) Codes.push_back(Report.Code);
    return Codes;
  }
};

struct TCommandCase {
  const char* Name;
  std::function<bool(TDispenser&)> Run;
  // The last byte is the exclusive or of all before it: for the status, 04, 50, 02, 46 and 03 give
  // 13.
  std::vector<uint8_t> Frame;         // what the driver writes
  // Counts come back as digits: 60 notes are '6', '0' for those withdrawn and again for those
  // dispensed, which Result spells out as 60 and 60.
  std::vector<uint8_t> ReplyPayload;  // what the device answers, between lead and ETX
  TReport Outgoing;
  TReport Result;
};

inline void PrintTo(const TCommandCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Built on the first call, so another file's test tables can use it while the program is still
// starting.
inline const std::vector<TCommandCase>& SevenCommands() {
  // clang-format off
  static const std::vector<TCommandCase> Cases = {
      {"GetStatus", [](TDispenser& D) { return D.GetStatus(); }, {0x04, 0x50, 0x02, 0x46, 0x03, 0x13},
       {'F', '0', '0', 0x03, 0x00}, {209, "->STATUS"}, {303, "SENSOR0: 3 SENSOR1: 0"}},
      {"Purge", [](TDispenser& D) { return D.Purge(); }, {0x04, 0x50, 0x02, 0x44, 0x03, 0x11}, {'D', '0'},
       {218, "->PURGE"}, {310, "Purge"}},
      {"TestLower", [](TDispenser& D) { return D.TestLower(); }, {0x04, 0x50, 0x02, 0x77, 0x03, 0x22},
       {'w', '0', '1', '0', '0', '0', '0', '0', '1'}, {213, "->LOWER_ONE_BILL"}, {304, "Rejected lower bills: 1"}},
      {"TestUpper", [](TDispenser& D) { return D.TestUpper(); }, {0x04, 0x50, 0x02, 0x76, 0x03, 0x23},
       {'v', '0', '1', '0', '0', '0', '0', '0', '1'}, {214, "->UPPER_ONE_BILL"}, {305, "Rejected upper bills: 1"}},
      {"DispenseUpper", [](TDispenser& D) { return D.DispenseUpper(5); }, {0x04, 0x50, 0x02, 0x45, 0x30, 0x35, 0x03, 0x15},
       {'E', '0', '5', '0', '5', '0', '0', '0', '0'}, {215, "->UPPER_DISPENSE"},
       {306, "Upper bills. Withdraw:5 Dispensed:5 Rejected:0"}},
      {"DispenseLower", [](TDispenser& D) { return D.DispenseLower(60); }, {0x04, 0x50, 0x02, 0x55, 0x36, 0x30, 0x03, 0x06},
       {'U', '6', '0', '6', '0', '0', '0', '0', '0'}, {216, "->LOWER_DISPENSE"},
       {307, "Lower bills. Withdraw:60 Dispensed:60 Rejected:0"}},
      {"DispenseUpperLower", [](TDispenser& D) { return D.DispenseUpperLower(12, 7); },
       {0x04, 0x50, 0x02, 0x56, 0x31, 0x32, 0x30, 0x37, 0x03, 0x07},
       {'V', '1', '2', '1', '2', '0', '7', '0', '7', '0', '0', '0', '0', '0', '0', '0'}, {217, "->UPPER_LOWER_DISPENSE"},
       {308, "Upper/lower bills. Withdraw:12 Dispensed:12 Rejected:0 / Withdraw:7 Dispensed:7 Rejected:0"}},
  };
  // clang-format on
  return Cases;
}

// Needs gtest/gtest.h to be included before this header.
inline std::string CommandName(const testing::TestParamInfo<TCommandCase>& Info) { return Info.param.Name; }
