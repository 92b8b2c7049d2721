// A one-port command whose reply is slow to come, with its standard error on
// a terminal: the wait is shown there in one line, counted down, and wiped
// once the command ends; the log lines on standard output stay plain.
#include <gtest/gtest.h>
#include <signal.h>

#include <set>

#include "CliFixture.h"
#include "PseudoTerminal.h"

namespace {

using namespace std::chrono_literals;

// The rows a terminal shows for Text: a carriage return goes back to the
// start of the row, a line feed starts the next one.
std::vector<std::string> Rows(const std::string& Text) {
  std::vector<std::string> Shown(1);
  size_t Column = 0;
  for (const char Character : Text) {
    if (Character == '\r') {
      Column = 0;
    } else if (Character == '\n') {
      Shown.emplace_back();
      Column = 0;
    } else {
      std::string& Row = Shown.back();
      if (Row.size() <= Column) Row.resize(Column + 1, ' ');
      Row[Column++] = Character;
    }
  }
  return Shown;
}

// The "N s left" figures the wait has shown so far.
std::set<std::string> SecondsShown(const std::string& Text) {
  std::set<std::string> Figures;
  const std::string Before = "attempt 1 of 3, ";
  for (size_t At = Text.find(Before); At != std::string::npos; At = Text.find(Before, At + 1)) {
    const size_t Start = At + Before.size();
    Figures.insert(Text.substr(Start, Text.find(' ', Start) - Start));
  }
  return Figures;
}

TEST_F(CliTest, AOnePortWaitIsShownOnATerminalCountedDownAndWipedAfter) {
  constexpr unsigned kPort = 34;
  StartSim(kPort, {"--silent", "1"});  // ACKs the frame and never replies
  TPseudoTerminal Terminal;
  TChildProcess Cli(KESMAR_CLI, {"--com", std::to_string(kPort), "status"}, Terminal.Slave());
  Terminal.CloseSlave();  // the program holds its own copy

  // Until the figure has gone down once: the line is drawn again each second.
  // A program that shows no wait would take three attempts of 61 s.
  std::string Shown;
  const auto GiveUp = std::chrono::steady_clock::now() + 20s;
  while (SecondsShown(Shown).size() < 2 && !Cli.Wait(0ms) && std::chrono::steady_clock::now() < GiveUp) {
    const std::vector<uint8_t> Bytes = Terminal.ReadMaster(1 << 16, 100ms);
    Shown.append(Bytes.begin(), Bytes.end());
  }
  ASSERT_GE(SecondsShown(Shown).size(), 2u) << Shown;
  EXPECT_NE(Shown.find("COM34 status: waiting for the reply, attempt 1 of 3, "), std::string::npos) << Shown;

  Cli.Signal(SIGINT);
  const std::string Lines = Cli.RemainingOutput();
  EXPECT_EQ(Cli.Wait(10s), std::optional<int>(130));
  const std::vector<uint8_t> Rest = Terminal.ReadMaster(1 << 16, 200ms);
  Shown.append(Rest.begin(), Rest.end());
  for (const std::string& Row : Rows(Shown))
    EXPECT_EQ(Row.find("waiting"), std::string::npos) << "left on the screen: " << Row;
  EXPECT_NE(Lines.find("312 : Command abandoned: stopped before its reply came\n"), std::string::npos) << Lines;
  EXPECT_EQ(Lines.find('\r'), std::string::npos) << "the wait is not in the log lines";
}

}  // namespace
