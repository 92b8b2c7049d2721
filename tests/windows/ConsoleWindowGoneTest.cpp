// kesmar-console.exe under Wine when the port's device goes away, and
// during a command: the log read, the window closed, a command that ends
// while the window asks whether to stop it. Wine names no device behind a COM
// port, so the window watches the open port itself. The device that goes is
// the port host's vanishing dispenser; the one that ACKs and stays silent is
// played by the test on the far end of the null-modem pair.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceFrame.h"
#include "Language.h"
#include "ReplyWaitText.h"
#include "SevenCommands.h"
#include "StopQuestion.h"
#include "Win32Controls.h"
#include "WindowsTestPorts.h"
#include "WindowsText.h"
#include "WineWindows.h"

namespace {

using namespace std::chrono_literals;

class ConsoleWindowOnItsPort : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartConsole(Process, Window)) << "the window did not show"; }
  void TearDown() override { EndConsole(Process); }

  HWND Item(int Id) const { return GetDlgItem(Window, Id); }
  std::wstring Status() const { return TextOf(Item(IdStatusLine)); }
  // The status line shows Text, whole or cut at its end with "…" to fit.
  bool StatusShows(const std::wstring& Text) const {
    const std::wstring Shown = Status();
    return Shown == Text || (Shown.ends_with(L"…") && Text.starts_with(Shown.substr(0, Shown.size() - 1)));
  }
  bool Enabled(int Id) const { return IsWindowEnabled(Item(Id)) != FALSE; }
  void Click(int Id) { PostMessageW(Item(Id), BM_CLICK, 0, 0); }

  void Open(unsigned Port) {
    const std::wstring Number = std::to_wstring(Port);
    SendMessageW(Item(IdEditComPort), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Number.c_str()));
    Click(IdButtonComPort);
    ASSERT_TRUE(WaitUntil([this] { return Enabled(IdButtonStatus); })) << "Init did not open COM" << Port;
  }

  // The question the window asks on closing during a command, or null.
  HWND Question() const { return FindWindowOf(Process.dwProcessId, L"#32770", Window); }

  PROCESS_INFORMATION Process{};
  HWND Window = nullptr;
};

// Text as a box of the window's shows it: its lines ended as Windows text is.
std::wstring AsShown(const std::string& Text) {
  std::wstring Shown;
  for (const wchar_t Letter : Widen(Text)) Shown += Letter == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, Letter);
  return Shown;
}

unsigned VanishingPort() { return static_cast<unsigned>(std::atoi(std::getenv("KESMAR_VANISHING_DISPENSER_COM"))); }

// The file this run wrote last: the newest in the journal folder.
std::filesystem::path NewestJournalFile() {
  const char* Local = std::getenv("LOCALAPPDATA");
  if (Local == nullptr) return {};
  std::vector<std::filesystem::path> Files;
  for (const auto& Entry : std::filesystem::directory_iterator(std::filesystem::path(Local) / "tovrin-kesmar/journal"))
    Files.push_back(Entry.path());
  if (Files.empty()) return {};
  return *std::max_element(Files.begin(), Files.end(), [](const auto& A, const auto& B) {
    return std::filesystem::last_write_time(A) < std::filesystem::last_write_time(B);
  });
}

std::string NewestJournal() {
  const std::filesystem::path Newest = NewestJournalFile();
  if (Newest.empty()) return {};
  std::ifstream File(Newest, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

TEST_F(ConsoleWindowOnItsPort, DeviceGoneBetweenCommandsClosesThePortAndGivesInitBack) {
  Open(VanishingPort());
  Click(IdButtonStatus);
  ASSERT_TRUE(WaitUntil([this] {
    return Enabled(IdButtonStatus) && TextOf(Item(IdMemoMessages)).ends_with(L"110 : Error couse: Good");
  }));
  const std::wstring Opened = Widen(Tr("{1} open", {"COM" + std::to_string(VanishingPort())}));
  ASSERT_EQ(Status(), Opened) << "Wine names no device behind the port";

  // The adapter is pulled out while the window waits for the operator.
  CloseHandle(CreateFileW(WinePath(std::getenv("KESMAR_VANISH_FILE")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                          nullptr));
  EXPECT_TRUE(WaitUntil([&] {
    return StatusShows(Widen(Tr("{1}: the device is gone; plug it back in and press Init", {Narrow(Opened)})));
  })) << Narrow(Status());
  EXPECT_TRUE(Enabled(IdButtonComPort));
  EXPECT_TRUE(Enabled(IdEditComPort));
  for (const int Id : {IdButtonReadPort, IdButtonExit, IdButtonStatus, IdButtonUpperTest, IdButtonLowerTest,
                       IdButtonUpperDispense, IdButtonLowerDispense, IdButtonUpperLower, IdButtonPurge})
    EXPECT_FALSE(Enabled(Id)) << Id;
  EXPECT_NE(NewestJournal().find(" # " + Tr("{1}: the device is gone ({2}), the port is closed",
                                            {"COM" + std::to_string(VanishingPort()), Tr("the port hung up")})),
            std::string::npos)
      << NewestJournal();
  // Its opening says what is known, as the status line did: the port, no device.
  EXPECT_NE(NewestJournal().find(" # Init COM" + std::to_string(VanishingPort()) + ": " + Narrow(Opened)),
            std::string::npos)
      << NewestJournal();
  // The port's own file, its lines ended as Windows text is.
  const std::string Port = std::to_string(VanishingPort());
  EXPECT_TRUE(NewestJournalFile().filename().string().starts_with("kesmar-console_COM" + Port + "_"))
      << NewestJournalFile();
  const std::string Journal = NewestJournal();
  size_t BareLineFeeds = 0;
  for (size_t Index = 0; Index < Journal.size(); ++Index)
    if (Journal[Index] == '\n' && (Index == 0 || Journal[Index - 1] != '\r')) ++BareLineFeeds;
  EXPECT_EQ(BareLineFeeds, 0u) << Journal;
  EXPECT_TRUE(Journal.ends_with("\r\n")) << Journal;
}

TEST_F(ConsoleWindowOnItsPort, DuringACommandTheLogScrollsAndTheCloseBoxAsks) {
  TFarEnd Device(FarEndPort());
  ASSERT_TRUE(Device.IsOpen());
  Open(PortUnderTest());
  // More lines than the log shows, typed in by the operator.
  std::wstring Typed;
  for (int Line = 1; Line <= 100; ++Line) Typed += L"line " + std::to_wstring(Line) + L"\r\n";
  SendMessageW(Item(IdMemoMessages), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Typed.c_str()));
  Click(IdButtonStatus);
  ASSERT_EQ(Device.Receive(6, 5000ms).size(), 6u) << "no status frame came";
  Device.Send({0x06});  // ACK, and then silence
  ASSERT_TRUE(WaitUntil([&] { return Status().starts_with(L"Status: " + Widen(ReplyWaitText())); }))
      << Narrow(Status());

  // The log scrolls back and takes no typing; the wheel, posted after the
  // key, shows that both have been handled.
  const HWND Log = Item(IdMemoMessages);
  const std::wstring Shown = TextOf(Log);
  const LRESULT Bottom = SendMessageW(Log, EM_GETFIRSTVISIBLELINE, 0, 0);
  ASSERT_GT(Bottom, 0);
  PostMessageW(Log, WM_CHAR, L'x', 0);
  RECT Frame{};
  GetWindowRect(Log, &Frame);
  PostMessageW(Log, WM_MOUSEWHEEL, MAKEWPARAM(0, 5 * WHEEL_DELTA),
               MAKELPARAM((Frame.left + Frame.right) / 2, (Frame.top + Frame.bottom) / 2));
  EXPECT_TRUE(WaitUntil([&] { return SendMessageW(Log, EM_GETFIRSTVISIBLELINE, 0, 0) < Bottom; }))
      << "the wheel did not scroll the log";
  EXPECT_EQ(TextOf(Log), Shown);

  UseLanguage(UserLanguage());  // as the console picks it
  const std::wstring Asked = AsShown(StopQuestionText());
  for (const int Answer : {IDNO, IDYES}) {
    PostMessageW(Window, WM_CLOSE, 0, 0);
    HWND Box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (Box = Question()) != nullptr; })) << "no question";
    EXPECT_EQ(TextOf(GetDlgItem(Box, 0xFFFF)), Asked);
    PostMessageW(Box, WM_COMMAND, Answer, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Box); }));
    if (Answer == IDNO) {
      EXPECT_TRUE(IsWindow(Window));
      EXPECT_TRUE(Status().starts_with(L"Status: " + Widen(ReplyWaitText()))) << Narrow(Status());
    }
  }
  // At the driver's next look at its deadline, not after the reply's 61 s.
  ASSERT_EQ(WaitForSingleObject(Process.hProcess, 10000), WAIT_OBJECT_0) << "the window stayed";
  DWORD ExitCode = 1;
  GetExitCodeProcess(Process.hProcess, &ExitCode);
  EXPECT_EQ(ExitCode, 0u);
  EXPECT_NE(NewestJournal().find("312 : Command abandoned: stopped before its reply came"), std::string::npos)
      << NewestJournal();
}

// Off the middle of the screen, so that a box centred on the screen shows,
// with room on its left for a box wider than it.
void MoveOffCentre(HWND Window) {
  const RECT Work = WorkAreaOf(Window);
  SetWindowPos(Window, nullptr, Work.left + 80, Work.top + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void ExpectCentredOver(HWND Box, HWND Window) {
  EXPECT_EQ(GetWindow(Box, GW_OWNER), Window);
  const RECT Shown = RectOf(Box), Owner = RectOf(Window);
  EXPECT_NEAR((Shown.left + Shown.right) / 2, (Owner.left + Owner.right) / 2, 2);
  EXPECT_NEAR((Shown.top + Shown.bottom) / 2, (Owner.top + Owner.bottom) / 2, 2);
}

// The question stays open while the command goes on: the reply comes, and
// the window behind it shows the command's end, not its last wait. Yes then
// closes the window, with nothing left to stop.
TEST_F(ConsoleWindowOnItsPort, ACommandThatEndsUnderTheStopQuestionShowsItsEndBehindIt) {
  MoveOffCentre(Window);
  TFarEnd Device(FarEndPort());
  ASSERT_TRUE(Device.IsOpen());
  Open(PortUnderTest());
  Click(IdButtonStatus);
  ASSERT_EQ(Device.Receive(6, 5000ms).size(), 6u) << "no status frame came";
  Device.Send({0x06});
  ASSERT_TRUE(WaitUntil([&] { return Status().starts_with(L"Status: " + Widen(ReplyWaitText())); }))
      << Narrow(Status());

  PostMessageW(Window, WM_CLOSE, 0, 0);
  HWND Box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (Box = Question()) != nullptr; })) << "no question";
  ExpectCentredOver(Box, Window);
  UseLanguage(UserLanguage());  // as the console picks it
  EXPECT_EQ(TextOf(GetDlgItem(Box, 0xFFFF)), AsShown(StopQuestionText()));
  EXPECT_FALSE(IsWindowEnabled(Window)) << "the question holds the window";

  const TCommandCase& Case = *std::find_if(SevenCommands().begin(), SevenCommands().end(),
                                           [](const TCommandCase& C) { return std::string(C.Name) == "GetStatus"; });
  Device.Send(BuildReplyFrame(Case.ReplyPayload));
  const std::wstring Opened = Widen(Tr("{1} open", {"COM" + std::to_string(PortUnderTest())}));
  EXPECT_TRUE(WaitUntil([&] { return Enabled(IdButtonPurge) && Status() == Opened; })) << Narrow(Status());
  EXPECT_TRUE(TextOf(Item(IdMemoMessages)).ends_with(L"110 : Error couse: Good"));
  EXPECT_TRUE(IsWindow(Box)) << "the question went with the command";
  if (const char* Picture = std::getenv("KESMAR_QUESTION_SCREENSHOT")) {
    RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT Both{};
    const RECT Question = RectOf(Box), Console = RectOf(Window);
    UnionRect(&Both, &Question, &Console);
    EXPECT_TRUE(WriteScreenPicture(Both, WinePath(Picture)));
  }

  PostMessageW(Box, WM_COMMAND, IDYES, 0);
  ASSERT_EQ(WaitForSingleObject(Process.hProcess, 10000), WAIT_OBJECT_0) << "the window stayed";
  DWORD ExitCode = 1;
  GetExitCodeProcess(Process.hProcess, &ExitCode);
  EXPECT_EQ(ExitCode, 0u);
  EXPECT_EQ(NewestJournal().find("312 : "), std::string::npos) << NewestJournal();
}

}  // namespace
