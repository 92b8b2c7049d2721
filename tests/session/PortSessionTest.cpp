// The port session on the virtual line: reports reach the journal before
// anyone shows them, with the line rendered and a result line's figures, an
// "Init" is one note with the one reason every front end gives when the port
// did not open, a failed raw read is noted, and the watch tells how the open
// port's device went.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JournalEntries.h"
#include "LineDispenser.h"
#include "LogLine.h"
#include "PortSession.h"
#include "PseudoTerminal.h"
#include "TemporaryConfigHome.h"

namespace {

constexpr unsigned kPort = 3;

class PortSession : public testing::Test {
 protected:
  // kPort leads to a real device, so that where it leads can be told; the
  // driver works the virtual line all the same.
  PortSession() { Link = ConfigHome.MapPort(kPort, Pty.SlavePath()); }

  std::string Route() const { return Link + " -> " + Pty.SlavePath(); }

  TTemporaryConfigHome ConfigHome;
  TPseudoTerminal Pty;
  std::string Link;
  TJournal Journal{ConfigHome.Root() + "/journal", "kesmar-console"};
  TLineDispenser Device;
  TVirtualLine Line{&Device};
  TDispenser Driver{Line, Line};
  std::vector<TLogReport> Shown;
};

TEST_F(PortSession, AReportIsInTheJournalBeforeItIsShown) {
  std::vector<std::string> JournalWhenShown;
  TPortSession Session(Driver, kPort, &Journal, [&](const TLogReport& Report) {
    Shown.push_back(Report);
    JournalWhenShown.push_back(JournalEntries(Journal).back());
  });
  ASSERT_TRUE(Session.Open());
  ASSERT_TRUE(Driver.GetStatus());
  ASSERT_FALSE(Shown.empty());
  size_t WithFigures = 0;
  for (size_t Index = 0; Index < Shown.size(); ++Index) {
    EXPECT_EQ(Shown[Index].Port, kPort);
    EXPECT_EQ(Shown[Index].Line, LogLine(Shown[Index].Code, Shown[Index].Text));
    EXPECT_EQ(JournalWhenShown[Index], Shown[Index].Line);
    // The result line alone carries the figures, those the driver decoded.
    if (Shown[Index].Code != CommandRow(TCommandId::Status).ResultCode) {
      EXPECT_TRUE(Shown[Index].Fields.empty()) << Shown[Index].Line;
      continue;
    }
    ++WithFigures;
    EXPECT_EQ(Shown[Index].Fields, Driver.LastResult().Fields);
    EXPECT_EQ(Shown[Index].Fields.size(), CommandRow(TCommandId::Status).Fields.size());
  }
  EXPECT_EQ(WithFigures, 1u);
}

// A raw read that fails on a device gone is in the journal, as the log has
// no line for it, and raised on for the front end to show.
TEST_F(PortSession, AFailedRawReadIsNotedAndRaisedOn) {
  TPortSession Session(Driver, kPort, &Journal, {});
  ASSERT_TRUE(Session.Open());
  Line.HangUpAt(Line.Elapsed());
  std::string Raised;
  try {
    Session.ReadPort();
  } catch (const std::exception& Failure) {
    Raised = Failure.what();
  }
  ASSERT_FALSE(Raised.empty()) << "the read on a port that hung up did not fail";
  EXPECT_EQ(JournalEntries(Journal).back(), "# read failed: " + Raised);
}

// One "Init" as every front end's journal tells it, in one note after the
// driver's lines of the open.
struct TInitCase {
  const char* Name;
  unsigned Port;
  bool SetUpFails;
  std::vector<std::string> Journal;  // {route} and {why} stand for the route and WhyNotOpened
  const char* Why;                   // WhyNotOpened, {device} standing for the device
};

// Printed by its name: the row's padding bytes hold nothing to show.
void PrintTo(const TInitCase& Case, std::ostream* Out) { *Out << Case.Name; }

const char* const kSetUpFailed =
    "COM3 ({device}) opened but could not be set up as a serial line; the log names the step";
const char* const kLine100 = "100 : Не удалось установить параметры COM порта";

const TInitCase kInits[] = {
    {"Opens", kPort, false, {"# Init COM3: {route}, opened"}, ""},
    // The virtual line opens COM4 all the same: as a Windows port, it names no device.
    {"OpensAPortThatNamesNoDevice", 4, false, {"# Init COM4: COM4 open"}, ""},
    {"SetUpFails", kPort, true, {kLine100, "# Init COM3: {route}, not opened: {why}"}, kSetUpFailed},
    {"PortZero",
     0,
     false,
     {"100 : Не задан номер COM порта", "# Init COM0: no port number given, nothing opened"},
     "0 is no COM port number"},
};

std::string Filled(std::string Text, const std::string& Mark, const std::string& By) {
  for (size_t At = Text.find(Mark); At != std::string::npos; At = Text.find(Mark, At + By.size()))
    Text.replace(At, Mark.size(), By);
  return Text;
}

class InitNotes : public PortSession, public testing::WithParamInterface<TInitCase> {};

TEST_P(InitNotes, SayWhereThePortLedAndWhyItDidNotOpen) {
  const TInitCase& Case = GetParam();
  // The failure is judged from what the driver kept: the line refuses its
  // settings, the device behind the name is fine.
  if (Case.SetUpFails) Line.FailNext(TLineOperation::SetLineSettings);
  TPortSession Session(Driver, 0, &Journal, {});
  EXPECT_EQ(Session.Open(Case.Port), Case.Why[0] == '\0');
  const std::string Why = Filled(Case.Why, "{device}", Pty.SlavePath());
  EXPECT_EQ(Session.WhyNotOpened(), Why);
  EXPECT_EQ(Session.OpenedDevice(), Why.empty() && Case.Port == kPort ? Pty.SlavePath() : "");
  std::vector<std::string> Expected;
  for (const std::string& Entry : Case.Journal)
    Expected.push_back(Filled(Filled(Entry, "{route}", Route()), "{why}", Why));
  EXPECT_EQ(JournalEntries(Journal), Expected);
}

INSTANTIATE_TEST_SUITE_P(Init, InitNotes, testing::ValuesIn(kInits),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PortSession, ReopenThatFailsLeavesNoTrace) {
  TPortSession Session(Driver, kPort, &Journal, [this](const TLogReport& Report) { Shown.push_back(Report); });
  Line.FailNext(TLineOperation::Open);
  EXPECT_FALSE(Session.Reopen());
  EXPECT_TRUE(Shown.empty());
  EXPECT_TRUE(JournalEntries(Journal).empty());
  // The device is back: the journal says it as an "Init" that opened.
  EXPECT_TRUE(Session.Reopen());
  EXPECT_EQ(JournalEntries(Journal), std::vector<std::string>{"# Init COM3: " + Route() + ", opened"});
}

// The journal's file is the port's: a window that opens another port goes on
// in a file of that port, which says where the run came from.
TEST_F(PortSession, AnotherPortGoesOnInItsOwnJournalFile) {
  TPortSession Session(Driver, kPort, &Journal, {});
  EXPECT_TRUE(Journal.Path().empty());
  ASSERT_TRUE(Session.Open());
  const std::string First = Journal.Path().filename().string();
  EXPECT_TRUE(First.starts_with("kesmar-console_COM3_")) << First;
  Session.Close();
  ASSERT_TRUE(Session.Open(kPort + 1));
  EXPECT_TRUE(Journal.Path().filename().string().starts_with("kesmar-console_COM4_")) << Journal.Path();
  const std::vector<std::string> Next = JournalEntries(Journal);
  ASSERT_EQ(Next.size(), 2u);
  EXPECT_EQ(Next[0], "# the journal goes on from " + First);
  EXPECT_TRUE(Next[1].starts_with("# Init COM4: ")) << Next[1];
}

// How the watch sees the open port's device go: the port hangs up, or its
// name no longer leads to the device that was opened (an adapter unplugged
// and its node gone, read without asking the driver, as during a command).
struct TGoneCase {
  const char* Name;
  bool HangUp;
  bool AskDriver;
  const char* Why;  // {device} standing for the device opened
};

void PrintTo(const TGoneCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TGoneCase kGone[] = {
    {"PortHangsUp", true, true, "the port hung up"},
    {"NameLeadsElsewhereSeenDuringACommand", false, false, "COM3 no longer leads to {device}"},
};

class WatchedDevice : public PortSession, public testing::WithParamInterface<TGoneCase> {};

TEST_P(WatchedDevice, GoneIsToldClosedAndNoted) {
  using namespace std::chrono_literals;
  TPortSession Session(Driver, kPort, &Journal, {});
  ASSERT_TRUE(Session.Open());
  EXPECT_EQ(Session.WhyGone(true), "") << "a device that is there is left alone";
  if (GetParam().HangUp) {
    Line.HangUpAt(Line.Elapsed());
  } else {
    std::filesystem::remove(Link);
    std::filesystem::create_symlink("/dev/null", Link);
  }
  const std::string Why = Filled(GetParam().Why, "{device}", Pty.SlavePath());
  ASSERT_EQ(Session.WhyGone(GetParam().AskDriver), Why);
  Session.CloseGone(Why);
  EXPECT_FALSE(Line.IsOpen());
  EXPECT_EQ(JournalEntries(Journal).back(), "# COM3: the device is gone (" + Why + "), the port is closed");
  EXPECT_EQ(Session.WhyGone(true), "") << "said once: no open port is left to look at";
}

INSTANTIATE_TEST_SUITE_P(Watch, WatchedDevice, testing::ValuesIn(kGone),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
