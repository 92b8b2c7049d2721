// kesmar-cli burn-in with its standard error on a terminal: the progress is
// redrawn in place, one line per port, cut to the terminal's width, with the
// failures in red unless NO_COLOR is set. The terminal is a pseudo-terminal
// whose screen the test rebuilds from what the program wrote.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <thread>

#include "CliFixture.h"
#include "PseudoTerminal.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned short kColumns = 60;
constexpr char kRed[] = "\033[31m";

// What a terminal shows after Text, for the control sequences the progress
// uses: ESC[nF (to the start of the line n rows up), ESC[2K (erase the
// line), ESC[J (erase from the cursor to the end of the screen) and colours
// (ESC[...m), which take no room and are kept with the character they
// precede. A line feed starts the next row, as a terminal's output
// processing makes it do.
class TScreen {
 public:
  explicit TScreen(const std::string& Text) {
    for (size_t i = 0; i < Text.size(); ++i) {
      const char Character = Text[i];
      if (Character == '\033' && i + 1 < Text.size() && Text[i + 1] == '[') {
        const size_t End = Text.find_first_of("FKJm", i + 2);
        if (End == std::string::npos) break;
        Control(Text[End], Text.substr(i + 2, End - i - 2), Text.substr(i, End - i + 1));
        i = End;
      } else if (Character == '\n') {
        KeepPending();
        ++FRow;
        FColumn = 0;
      } else if ((static_cast<unsigned char>(Character) & 0xC0) == 0x80 && FColumn > 0) {
        Row()[FColumn - 1] += Character;  // the rest of a UTF-8 character
      } else {
        Put(FPending + Character);
        FPending.clear();
      }
    }
  }

  // The rows as shown, with their colour sequences; trailing empty rows left out.
  std::vector<std::string> Rows() const {
    std::vector<std::string> Shown;
    for (const auto& Cells : FRows) {
      std::string Line;
      for (const std::string& Cell : Cells) Line += Cell;
      Shown.push_back(Line);
    }
    while (!Shown.empty() && Shown.back().empty()) Shown.pop_back();
    return Shown;
  }
  // The widest row, in columns.
  size_t Widest() const {
    size_t Widest = 0;
    for (const auto& Cells : FRows) Widest = std::max(Widest, Cells.size());
    return Widest;
  }

 private:
  std::vector<std::string>& Row() {
    if (FRows.size() <= FRow) FRows.resize(FRow + 1);
    return FRows[FRow];
  }
  void Put(const std::string& Cell) {
    std::vector<std::string>& Cells = Row();
    if (Cells.size() <= FColumn) Cells.resize(FColumn + 1);
    Cells[FColumn++] = Cell;
  }
  // A colour set at the end of a row stays with its last character.
  void KeepPending() {
    if (!FPending.empty() && !Row().empty()) Row().back() += FPending;
    FPending.clear();
  }
  void Control(char Final, const std::string& Parameter, const std::string& Whole) {
    switch (Final) {
      case 'F':
        KeepPending();
        FRow -= std::min<size_t>(FRow, Parameter.empty() ? 1 : std::stoul(Parameter));
        FColumn = 0;
        break;
      case 'K': Row().clear(); break;
      case 'J':
        Row().resize(std::min(Row().size(), FColumn));
        FRows.resize(FRow + 1);
        break;
      default: FPending += Whole;
    }
  }

  std::vector<std::vector<std::string>> FRows;
  size_t FRow = 0;
  size_t FColumn = 0;
  std::string FPending;  // colour for the next character
};

struct TColourCase {
  const char* Name;
  const char* NoColour;  // NO_COLOR's value, nullptr for unset
  bool Red;
};

void PrintTo(const TColourCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TerminalProgress : public CliTest, public testing::WithParamInterface<TColourCase> {};

TEST_P(TerminalProgress, IsRedrawnInPlaceOneLinePerPortWithinTheWidth) {
  StartSim(31);
  StartSim(32, {"--no-upper"});  // every command fails with a device error
  TPseudoTerminal Terminal;
  winsize Size{};
  Size.ws_row = 24;
  Size.ws_col = kColumns;
  ASSERT_EQ(::ioctl(Terminal.Slave(), TIOCSWINSZ, &Size), 0);
  const char* Saved = std::getenv("NO_COLOR");
  const std::optional<std::string> SavedColour = Saved ? std::optional<std::string>(Saved) : std::nullopt;
  if (GetParam().NoColour)
    ::setenv("NO_COLOR", GetParam().NoColour, 1);
  else
    ::unsetenv("NO_COLOR");
  TChildProcess Cli(
      KESMAR_CLI,
      {"burn-in", "--com", "31,32,204", "--cycles", "12", "--pause", "40", "--sequence", "status, test-upper"},
      Terminal.Slave());
  if (SavedColour)
    ::setenv("NO_COLOR", SavedColour->c_str(), 1);
  else
    ::unsetenv("NO_COLOR");
  Terminal.CloseSlave();  // the program holds its own copy

  // Read while it runs, so that a full terminal never holds it up.
  std::string Shown;
  std::optional<int> Status;
  while (!(Status = Cli.Wait(0ms))) {
    const std::vector<uint8_t> Bytes = Terminal.ReadMaster(1 << 16, 50ms);
    Shown.append(Bytes.begin(), Bytes.end());
  }
  const std::vector<uint8_t> Rest = Terminal.ReadMaster(1 << 16, 200ms);
  Shown.append(Rest.begin(), Rest.end());
  EXPECT_EQ(Status, std::optional<int>(4)) << "COM204 did not open";

  EXPECT_NE(Shown.find("\033[3F"), std::string::npos) << "the three lines were never drawn again";
  const TScreen Screen(Shown);
  const std::vector<std::string> Rows = Screen.Rows();
  ASSERT_EQ(Rows.size(), 3u) << "one line per port, however often drawn:\n" << Shown;
  EXPECT_EQ(Rows[0].rfind("COM31  cycle 12/12  ok 24  failed 0  elapsed ", 0), 0u) << Rows[0];
  EXPECT_EQ(Rows[1].rfind("COM32  cycle 12/12  ok 0  ", 0), 0u) << Rows[1];
  EXPECT_EQ(Rows[2].rfind("COM204  ", 0), 0u) << Rows[2];
  for (const std::string& Row : Rows)
    EXPECT_TRUE(Row.ends_with("done") || Row.find("not opened") != std::string::npos) << Row;
  EXPECT_LT(Screen.Widest(), kColumns) << "a line that wraps throws the redrawing off";

  const bool Red = Shown.find(kRed) != std::string::npos;
  EXPECT_EQ(Red, GetParam().Red);
  if (GetParam().Red) {
    EXPECT_NE(Rows[1].find(std::string(kRed) + "failed 24"), std::string::npos) << Rows[1];
    EXPECT_NE(Rows[2].find(std::string(kRed) + "not opened"), std::string::npos) << Rows[2];
  }
}

const TColourCase kColourCases[] = {
    {"Colour", nullptr, true},
    {"NoColorSet", "1", false},
    {"NoColorEmptyStillColours", "", true},
};

INSTANTIATE_TEST_SUITE_P(Cli, TerminalProgress, testing::ValuesIn(kColourCases),
                         [](const testing::TestParamInfo<TColourCase>& Info) { return Info.param.Name; });

}  // namespace
