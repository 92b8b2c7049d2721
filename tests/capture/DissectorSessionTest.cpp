// The Wireshark dissector on a capture of a real session: kesmar-cli runs
// commands against kesmar-sim over pseudo-terminals, a recorder between them
// keeps both directions' chunks, and tshark reads the capture with the
// dissector the package installs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "RecordedSession.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> Split(const std::string& Text, char Separator) {
  std::vector<std::string> Parts;
  std::istringstream In(Text);
  for (std::string Part; std::getline(In, Part, Separator);) Parts.push_back(Part);
  return Parts;
}

// Each field of every record, in the order of the records; a record with
// several units gives one value for each.
struct TDissected {
  std::vector<std::string> Units;  // "host frame", "device ACK", ...
  std::map<std::string, std::vector<std::string>> Values;
};

const std::vector<std::string> kFields = {"kesmar.direction",   "kesmar.unit",     "kesmar.command",
                                          "kesmar.bcc_ok",      "kesmar.cause",    "kesmar.count_upper",
                                          "kesmar.count_lower", "kesmar.dispensed"};

// tshark with the dissector alone: a configuration folder of its own, and a
// home with no plugin folder, so nothing of the user's is loaded.
TDissected RunTshark(const std::string& Capture, const std::string& Scratch) {
  std::string Command = "env HOME='" + Scratch + "' XDG_CONFIG_HOME='" + Scratch + "/config' WIRESHARK_CONFIG_DIR='" +
                        Scratch + "/wireshark' " KESMAR_TSHARK " -X lua_script:" KESMAR_DISSECTOR " -r '" + Capture +
                        "' -T fields -E separator=/t -E aggregator=, 2>'" + Scratch + "/tshark.err'";
  for (const std::string& Field : kFields) Command += " -e " + Field;
  FILE* Pipe = ::popen(Command.c_str(), "r");
  EXPECT_NE(Pipe, nullptr) << Command;
  std::string Output;
  for (char Buffer[4096]; const size_t Count = std::fread(Buffer, 1, sizeof Buffer, Pipe);)
    Output.append(Buffer, Count);
  EXPECT_EQ(::pclose(Pipe), 0) << Command;
  std::ifstream Errors(Scratch + "/tshark.err");
  std::string Line;
  while (std::getline(Errors, Line)) EXPECT_TRUE(Line.starts_with("Running as user")) << "tshark said: " << Line;

  TDissected Dissected;
  for (const std::string& Record : Split(Output, '\n')) {
    std::vector<std::string> Columns = Split(Record, '\t');
    Columns.resize(kFields.size());
    const std::string From = Columns[0] == "0" ? "host " : "device ";
    for (const std::string& Unit : Split(Columns[1], ',')) Dissected.Units.push_back(From + Unit);
    for (size_t Field = 2; Field < kFields.size(); ++Field)
      for (const std::string& Value : Split(Columns[Field], ',')) Dissected.Values[kFields[Field]].push_back(Value);
  }
  return Dissected;
}

using TStrings = std::vector<std::string>;

TEST(DissectorSession, TsharkShowsEveryUnitOfARecordedSession) {
  TTemporaryConfigHome Home;
  // The first reply has a wrong block check and is sent again; the upper
  // cassette runs out, so the last reply carries an error cause.
  const TRecordedSession Session =
      RecordSession(Home, {"--upper", "2", "--bad-bcc", "1"},
                    {"status", "dispense-lower 5", "dispense-both 2 4", "dispense-upper 3"});
  const std::string& Log = Session.Log;
  const TDissected Dissected = RunTshark(Session.Capture, Home.Root());

  const TStrings Exchange = {"host frame", "device ACK", "device reply", "host ACK"};
  TStrings Units = {"host frame", "device ACK", "device reply", "host NAK", "device reply", "host ACK"};
  for (int Command = 0; Command < 3; ++Command) Units.insert(Units.end(), Exchange.begin(), Exchange.end());
  EXPECT_EQ(Dissected.Units, Units) << Log;
  std::map<std::string, TStrings> Values = Dissected.Values;
  EXPECT_EQ(Values["kesmar.command"], (TStrings{"Status", "Status", "Status", "LowerDisp", "LowerDisp", "UpperLower",
                                                "UpperLower", "UpperDisp", "UpperDisp"}));
  EXPECT_EQ(Values["kesmar.bcc_ok"], (TStrings{"1", "0", "1", "1", "1", "1", "1", "1", "1"}));
  EXPECT_EQ(Values["kesmar.cause"], (TStrings{"0x30", "0x30", "0x30", "0x30", "0x38"}));
  EXPECT_EQ(Values["kesmar.count_upper"], (TStrings{"2", "3"}));
  EXPECT_EQ(Values["kesmar.count_lower"], (TStrings{"5", "4"}));
  EXPECT_EQ(Values["kesmar.dispensed"], (TStrings{"5", "0"}));
}

}  // namespace
