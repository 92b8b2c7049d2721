// How the text files the programs write end their lines, in the build at
// hand: the journal and the saved log end every line with CR LF in the
// Windows build (this file runs there under Wine, in the Windows unit tests)
// and with a bare LF in the Linux one; nowhere a line end of the other kind.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "Journal.h"
#include "JournalMenu.h"

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// A new folder of its own under the system's temporary folder, on Windows
// as on Linux, removed with what it holds.
class TScratchFolder {
 public:
  TScratchFolder() {
    std::random_device Random;
    do FPath = std::filesystem::temp_directory_path() / ("kesmar-line-end-" + std::to_string(Random()));
    while (!std::filesystem::create_directory(FPath));
  }
  ~TScratchFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
  }
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

std::string Bytes(const std::filesystem::path& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

struct TLineEnds {
  int CrLf = 0;
  int BareLf = 0;
  int BareCr = 0;
};

TLineEnds LineEndsOf(const std::string& Text) {
  TLineEnds Ends;
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    const bool CrLf = Text[Index] == '\r' && Index + 1 < Text.size() && Text[Index + 1] == '\n';
    if (CrLf) {
      ++Ends.CrLf;
      ++Index;
    } else if (Text[Index] == '\n') {
      ++Ends.BareLf;
    } else if (Text[Index] == '\r') {
      ++Ends.BareCr;
    }
  }
  return Ends;
}

// Lines whole lines, each ended as the build's system ends them, and the
// text ends with the last of them.
void ExpectSystemLines(const std::string& Text, int Lines) {
  const TLineEnds Ends = LineEndsOf(Text);
  EXPECT_EQ(Ends.CrLf, kWindows ? Lines : 0) << Text;
  EXPECT_EQ(Ends.BareLf, kWindows ? 0 : Lines) << Text;
  EXPECT_EQ(Ends.BareCr, 0) << Text;
  EXPECT_EQ(Text.back(), '\n');
}

TEST(TextLineEnd, JournalEndsEveryLineAsTheSystemsTextFiles) {
  TScratchFolder Temporary;
  TJournal Journal(Temporary.Path() / "journal", "kesmar-console");
  Journal.Note("kesmar-console 1.0.0");  // held until the first port
  Journal.UsePort(2);
  Journal.Write("209 : ->STATUS");
  Journal.Note("a reason\r\nthat the system gave on two lines");
  const std::filesystem::path First = Journal.Path();
  Journal.UsePort(3);
  Journal.Write("110 : Error couse: Good");
  ASSERT_TRUE(Journal.Writing());
  ExpectSystemLines(Bytes(First), 4);           // version, line, note, where it goes on
  ExpectSystemLines(Bytes(Journal.Path()), 3);  // version, where it came from, line
}

TEST(TextLineEnd, SavedLogEndsEveryLineAsTheSystemsTextFiles) {
  TScratchFolder Temporary;
  // The Win32 log's CR LF, the Qt log's LF and a last line without an end.
  SaveLog(Temporary.Path() / "log.txt", "209 : ->STATUS\r\n150 : <-ASC\ntyped");
  const std::string Saved = Bytes(Temporary.Path() / "log.txt");
  ExpectSystemLines(Saved, 3);
  EXPECT_EQ(Saved, kWindows ? "209 : ->STATUS\r\n150 : <-ASC\r\ntyped\r\n" : "209 : ->STATUS\n150 : <-ASC\ntyped\n");
}

}  // namespace
