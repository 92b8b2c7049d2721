// kesmar-console.exe, the Win32 window, driven from outside as an operator
// would: started as its own process under Wine, its controls found by their
// identifiers, clicked with BM_CLICK and read back with WM_GETTEXT, against
// the virtual dispenser on the port the Linux port host serves.
// KESMAR_CONSOLE_EXE names the program; KESMAR_SCREENSHOT, when set, names
// a PNG file for a picture of the window after Init and Status.
#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "DeviceFrame.h"
#include "Frame.h"
#include "JournalMenu.h"
#include "Language.h"
#include "LogLine.h"
#include "SevenCommands.h"
#include "StatusLine.h"
#include "Translate.h"
#include "Win32Controls.h"
#include "WindowsTestPorts.h"
#include "WindowsText.h"
#include "WineWindows.h"

namespace {

// The operator window's controls as the operator sees them: identifier (the
// window's own, Win32Controls.h), caption, left, top, width, height.
struct TPlace {
  const char* Name;
  int Id;
  const wchar_t* Caption;
  int Left, Top, Width, Height;
};

const TPlace kPlaces[] = {
    {"MemoMessages", IdMemoMessages, L"", 8, 8, 329, 473},
    {"Label1", IdLabel1, L"ComPort", 348, 11, 41, 13},
    {"EditComPort", IdEditComPort, L"2", 395, 8, 23, 21},
    {"ButtonComPort", IdButtonComPort, L"Init", 343, 35, 75, 25},
    {"ButtonReadPort", IdButtonReadPort, L"ReadPort", 343, 66, 75, 25},
    {"ButtonExit", IdButtonExit, L"Exit", 343, 122, 75, 25},
    {"ButtonStatus", IdButtonStatus, L"Status", 343, 200, 75, 25},
    {"ButtonUpperTest", IdButtonUpperTest, L"UpperTest", 343, 233, 75, 25},
    {"ButtonLowerTest", IdButtonLowerTest, L"LowerTest", 343, 264, 75, 25},
    {"Label3", IdLabel3, L"Upper", 348, 302, 29, 13},
    {"Label2", IdLabel2, L"Lower", 383, 302, 29, 13},
    {"Label4", IdLabel4, L"0-60", 350, 317, 22, 13},
    {"Label5", IdLabel5, L"0-60", 390, 317, 22, 13},
    {"EditUpper", IdEditUpper, L"0", 343, 333, 33, 21},
    {"EditLower", IdEditLower, L"0", 385, 333, 33, 21},
    {"ButtonUpperDispense", IdButtonUpperDispense, L"UpperDisp", 343, 360, 75, 25},
    {"ButtonLowerDispense", IdButtonLowerDispense, L"LowerDisp", 343, 392, 75, 25},
    {"ButtonUpperLower", IdButtonUpperLower, L"UpperLower", 342, 423, 75, 25},
    {"ButtonPurge", IdButtonPurge, L"Purge", 343, 456, 75, 25},
};

const int kCommandButtons[] = {IdButtonReadPort,      IdButtonExit,       IdButtonStatus,
                               IdButtonUpperTest,     IdButtonLowerTest,  IdButtonUpperDispense,
                               IdButtonLowerDispense, IdButtonUpperLower, IdButtonPurge};

// The screen's DPI the test expects (KESMAR_SCREEN_DPI, its prefix's
// setting), 96 unless told.
int ScreenDpi() {
  const char* Dpi = std::getenv("KESMAR_SCREEN_DPI");
  return Dpi != nullptr ? std::atoi(Dpi) : 96;
}

// Caption's size in the window's font (Tahoma, 11 pixels at 96 dpi, in
// proportion at others), at least MinHeight high.
SIZE CaptionSize(const wchar_t* Caption, int MinHeight) {
  const int Height = (11 * ScreenDpi() + 48) / 96;
  const HFONT Font = CreateFontW(-Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  const HDC Context = CreateCompatibleDC(nullptr);
  const HGDIOBJ Before = SelectObject(Context, Font);
  SIZE Size{};
  GetTextExtentPoint32W(Context, Caption, static_cast<int>(wcslen(Caption)), &Size);
  SelectObject(Context, Before);
  DeleteDC(Context);
  DeleteObject(Font);
  return {Size.cx, std::max<LONG>(Size.cy, MinHeight)};
}

std::vector<std::string> LinesOf(const std::wstring& Text) {
  std::vector<std::string> Lines;
  if (Text.empty()) return Lines;
  size_t Start = 0;
  for (size_t End; (End = Text.find(L"\r\n", Start)) != std::wstring::npos; Start = End + 2)
    Lines.push_back(Narrow(Text.substr(Start, End - Start)));
  Lines.push_back(Narrow(Text.substr(Start)));
  return Lines;
}

// The lines the log shows for a command's reports.
std::vector<std::string> Shown(const std::vector<TReport>& Reports) {
  std::vector<std::string> Lines;
  for (const TReport& Report : Reports) Lines.push_back(LogLine(Report.Code, Report.Text));
  return Lines;
}

std::vector<std::string> Appended(const std::vector<std::string>& Before, const std::vector<std::string>& Extra) {
  std::vector<std::string> Lines = Before;
  Lines.insert(Lines.end(), Extra.begin(), Extra.end());
  return Lines;
}

class ConsoleWindow : public testing::Test {
 protected:
  void SetUp() override {
    // Rectangles as the screen has them: a test unaware of the DPI would
    // read the window's scaled back to 96 dpi.
    SetProcessDPIAware();
    // The language the console picks for the texts it adds, as the test's.
    UseLanguage(UserLanguage());
    std::wstring CommandLine = ConsoleCommand();
    ASSERT_FALSE(CommandLine.empty()) << "KESMAR_CONSOLE_EXE names kesmar-console.exe";
    STARTUPINFOW Startup{};
    Startup.cb = sizeof(Startup);
    ASSERT_TRUE(
        CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Process))
        << "error " << GetLastError();
    ASSERT_TRUE(WaitUntil([this] { return (Window = FindWindowOf(Process.dwProcessId, L"TForm1")) != nullptr; }))
        << "the window did not show";
  }

  void TearDown() override {
    if (Process.hProcess == nullptr) return;
    if (WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(Process.hProcess, 1);
    WaitForSingleObject(Process.hProcess, 10000);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
  }

  HWND Item(int Id) const { return GetDlgItem(Window, Id); }
  std::vector<std::string> Log() const { return LinesOf(TextOf(Item(IdMemoMessages))); }
  void Type(int Id, const std::wstring& Text) {
    SendMessageW(Item(Id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str()));
  }
  // Clicks as the operator would; a disabled button takes no click.
  void Click(int Id) { PostMessageW(Item(Id), BM_CLICK, 0, 0); }

  // Clicks Id and waits until the log reads Expected and the command has
  // ended (its button is back: the log's lines come before the end).
  void RunAndExpect(int Id, const std::vector<std::string>& Expected) {
    Click(Id);
    EXPECT_TRUE(WaitUntil([&] { return Log() == Expected && IsWindowEnabled(Item(Id)); }))
        << testing::PrintToString(Log());
  }

  // The controls that are not yet as an open port has them. The end of Init
  // gives the controls back one by one, so none of them alone says it is over.
  std::vector<int> NotAsPortOpen() const {
    std::vector<int> Wrong;
    for (const int Id : {IdButtonComPort, IdEditComPort})
      if (IsWindowEnabled(Item(Id))) Wrong.push_back(Id);
    for (const int Id : kCommandButtons)
      if (!IsWindowEnabled(Item(Id))) Wrong.push_back(Id);
    for (const int Id : {IdEditUpper, IdEditLower})
      if (!IsWindowEnabled(Item(Id))) Wrong.push_back(Id);
    return Wrong;
  }

  // The port field shows its number whole with the caret after the last
  // digit, as typed: from the first digit, the last one inside the field.
  bool PortFieldShowsWhole() const {
    const HWND Field = Item(IdEditComPort);
    // Asked of the field itself: the window text call sees another
    // program's field as created.
    const int Length = static_cast<int>(SendMessageW(Field, WM_GETTEXTLENGTH, 0, 0));
    SendMessageW(Field, EM_SETSEL, Length, Length);
    SendMessageW(Field, EM_SCROLLCARET, 0, 0);
    if (SendMessageW(Field, EM_GETFIRSTVISIBLELINE, 0, 0) != 0) return false;
    const auto Left = [Field](int Index) {
      return static_cast<short>(LOWORD(SendMessageW(Field, EM_POSFROMCHAR, Index, 0)));
    };
    RECT Client{};
    GetClientRect(Field, &Client);
    // The digits are as wide as each other.
    return 2 * Left(Length - 1) - Left(Length - 2) <= Client.right;
  }

  void OpenDispenserPort() {
    Type(IdEditComPort, std::to_wstring(DispenserPort()));
    Click(IdButtonComPort);
    ASSERT_TRUE(WaitUntil([this] { return NotAsPortOpen().empty(); }))
        << "Init did not open the port: controls " << testing::PrintToString(NotAsPortOpen()) << " as before, log "
        << testing::PrintToString(Log());
  }

  // The ids of the controls Tab visits from the first one, once round.
  std::vector<int> TabOrder() const {
    std::vector<int> Order;
    const HWND First = GetNextDlgTabItem(Window, nullptr, FALSE);
    for (HWND Control = First; Control != nullptr;) {
      Order.push_back(GetDlgCtrlID(Control));
      Control = GetNextDlgTabItem(Window, Control, FALSE);
      if (Control == First) break;
    }
    return Order;
  }

  void AnswerSaveDialog(const std::wstring& Path, bool Replacing = false);
  void ExpectSaved(const std::wstring& Path);

  PROCESS_INFORMATION Process{};
  HWND Window = nullptr;
};

// At the screen's DPI the client area keeps its designed proportions: every
// edge where the 96-dpi design puts it, scaled (rounded either way).
TEST_F(ConsoleWindow, ControlsCaptionsPlacesAndStartStates) {
  const HDC Screen = GetDC(nullptr);
  ASSERT_EQ(GetDeviceCaps(Screen, LOGPIXELSY), ScreenDpi()) << "the prefix is not at the DPI the test expects";
  ReleaseDC(nullptr, Screen);
  const double Scale = ScreenDpi() / 96.0;
  const double Slack = ScreenDpi() == 96 ? 0 : 1;
  EXPECT_EQ(TextOf(Window), L"Tovrin Kesmar");
  RECT Client{};
  GetClientRect(Window, &Client);
  RECT Status{};
  GetWindowRect(Item(IdStatusLine), &Status);
  EXPECT_NEAR(Client.right, 426 * Scale, Slack);
  EXPECT_NEAR(Client.bottom - (Status.bottom - Status.top), 487 * Scale, Slack)
      << "the status line comes under the client area";
  for (const TPlace& Place : kPlaces) {
    SCOPED_TRACE(Place.Name);
    const HWND Control = Item(Place.Id);
    ASSERT_NE(Control, nullptr);
    RECT Frame{};
    GetWindowRect(Control, &Frame);
    MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&Frame), 2);
    EXPECT_NEAR(Frame.left, Place.Left * Scale, Slack);
    EXPECT_NEAR(Frame.top, Place.Top * Scale, Slack);
    // A label is as large as its caption in the font in use (Wine's stand-in
    // for Tahoma is wider than the designed sizes allow).
    if (std::string_view(Place.Name).starts_with("Label")) {
      const SIZE Size = CaptionSize(Place.Caption, 0);
      EXPECT_EQ(Frame.right - Frame.left, Size.cx);
      EXPECT_NEAR(Frame.bottom - Frame.top, std::max<double>(Size.cy, Place.Height * Scale), Slack);
    } else {
      EXPECT_NEAR(Frame.right, (Place.Left + Place.Width) * Scale, Slack);
      EXPECT_NEAR(Frame.bottom, (Place.Top + Place.Height) * Scale, Slack);
    }
    EXPECT_EQ(TextOf(Control), Place.Caption);
  }
  // The narrow port field has no margins of its own: "101" shows whole.
  EXPECT_EQ(SendMessageW(Item(IdEditComPort), EM_GETMARGINS, 0, 0), 0);
  for (const int Id : kCommandButtons) EXPECT_FALSE(IsWindowEnabled(Item(Id))) << Id;
  for (const int Id : {IdButtonComPort, IdEditComPort, IdMemoMessages, IdEditUpper, IdEditLower})
    EXPECT_TRUE(IsWindowEnabled(Item(Id))) << Id;
  // Disabled controls are skipped.
  EXPECT_EQ(TabOrder(), (std::vector<int>{IdButtonComPort, IdEditComPort, IdMemoMessages, IdEditLower, IdEditUpper}));
  // The "Инфо" menu is not read from here: Wine keeps a program's menus to
  // that program. The picture of the window shows it.
}

bool Inside(const RECT& Outer, const RECT& Inner) {
  return Inner.left >= Outer.left && Inner.top >= Outer.top && Inner.right <= Outer.right &&
         Inner.bottom <= Outer.bottom;
}

TEST_F(ConsoleWindow, PortTextThatIsNoNumberShowsTheErrorBoxAndChangesNothing) {
  // Off the middle of the screen, so that a box in the middle shows.
  const RECT Work = WorkAreaOf(Window);
  ASSERT_TRUE(SetWindowPos(Window, nullptr, Work.left + 10, Work.top + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  Type(IdEditComPort, L"abc");
  Click(IdButtonComPort);
  HWND Box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (Box = FindWindowOf(Process.dwProcessId, L"#32770")) != nullptr; }));
  EXPECT_EQ(TextOf(Box), L"Kesmar-console");
  EXPECT_EQ(TextOf(GetDlgItem(Box, 0xFFFF)), L"''abc'' is not a valid integer value.");
  // One line under a title read whole, standing centred over its window.
  EXPECT_EQ(GetWindow(Box, GW_OWNER), Window);
  EXPECT_EQ(SendMessageW(GetDlgItem(Box, 0xFFFF), EM_GETLINECOUNT, 0, 0), 1);
  const RECT Shown = RectOf(Box), Owner = RectOf(Window);
  EXPECT_GE(Shown.right - Shown.left, CaptionSize(L"Kesmar-console", 0).cx + 100);
  EXPECT_LE(Shown.right - Shown.left, 600);
  EXPECT_NEAR((Shown.left + Shown.right) / 2, (Owner.left + Owner.right) / 2, 2);
  EXPECT_NEAR((Shown.top + Shown.bottom) / 2, (Owner.top + Owner.bottom) / 2, 2);
  EXPECT_TRUE(Inside(Work, Shown));
  PostMessageW(Box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Box); }));
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(IsWindowEnabled(Item(IdButtonComPort)));
  EXPECT_FALSE(IsWindowEnabled(Item(IdButtonStatus)));
}

// A click on the status line shows its whole text in a box of the window's
// own, centred over it.
TEST_F(ConsoleWindow, AClickOnTheStatusLineShowsItsTextOverTheWindow) {
  const RECT Work = WorkAreaOf(Window);
  ASSERT_TRUE(SetWindowPos(Window, nullptr, Work.left + 10, Work.top + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  const HWND Line = Item(IdStatusLine);
  PostMessageW(Line, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(Line, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  HWND Box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (Box = FindWindowOf(Process.dwProcessId, L"#32770")) != nullptr; }));
  EXPECT_EQ(TextOf(Box), Widen(Tr("Status")));
  EXPECT_EQ(TextOf(GetDlgItem(Box, 0xFFFF)), Widen(TStatusLine().Text()));
  EXPECT_EQ(GetWindow(Box, GW_OWNER), Window);
  const RECT Shown = RectOf(Box), Owner = RectOf(Window);
  EXPECT_NEAR((Shown.left + Shown.right) / 2, (Owner.left + Owner.right) / 2, 2);
  EXPECT_NEAR((Shown.top + Shown.bottom) / 2, (Owner.top + Owner.bottom) / 2, 2);
  PostMessageW(Box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(Box); }));
  EXPECT_TRUE(IsWindowEnabled(Window));
}

// A text longer than a line wraps, inside a word too, at a width that keeps
// the box and its OK on the monitor's free area.
TEST_F(ConsoleWindow, LongErrorTextWrapsInsideTheScreen) {
  const std::wstring Port(400, L'9');
  Type(IdEditComPort, Port);
  Click(IdButtonComPort);
  HWND Box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (Box = FindWindowOf(Process.dwProcessId, L"#32770")) != nullptr; }));
  const HWND Text = GetDlgItem(Box, 0xFFFF);
  EXPECT_EQ(TextOf(Text), L"''" + Port + L"'' is not a valid integer value.");
  EXPECT_GT(SendMessageW(Text, EM_GETLINECOUNT, 0, 0), 3);
  const RECT Shown = RectOf(Box);
  EXPECT_LE(Shown.right - Shown.left, 600);
  EXPECT_TRUE(Inside(WorkAreaOf(Window), Shown));
  EXPECT_TRUE(Inside(Shown, RectOf(GetDlgItem(Box, IDOK))));
  PostMessageW(Box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Box); }));
}

// Enter presses the focused button as Space does; once Init has opened the
// port and is held, the focus goes on to the next button, not into the log.
TEST_F(ConsoleWindow, EnterPressesTheFocusedButtonAndInitHandsTheFocusOn) {
  Type(IdEditComPort, std::to_wstring(DispenserPort()));
  PostMessageW(Item(IdButtonComPort), WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageW(Item(IdButtonComPort), WM_KEYUP, VK_RETURN, 0xC01C0001);
  ASSERT_TRUE(WaitUntil([this] { return NotAsPortOpen().empty(); })) << testing::PrintToString(Log());
  GUITHREADINFO Thread{};
  Thread.cbSize = sizeof(Thread);
  EXPECT_TRUE(WaitUntil([&] {
    return GetGUIThreadInfo(Process.dwThreadId, &Thread) && Thread.hwndFocus == Item(IdButtonStatus);
  })) << "focus on control "
      << GetDlgCtrlID(Thread.hwndFocus);
  PostMessageW(Item(IdButtonStatus), WM_KEYDOWN, VK_RETURN, 0x011C0001);  // the keypad's Enter
  EXPECT_TRUE(WaitUntil([this] { return !Log().empty() && Log().front() == "209 : ->STATUS"; }))
      << testing::PrintToString(Log());
}

TEST_F(ConsoleWindow, AThreeDigitPortShowsWholeAlsoAfterInit) {
  for (const std::wstring Port : {L"101", L"200", L"256"}) {
    Type(IdEditComPort, Port);
    EXPECT_TRUE(PortFieldShowsWhole()) << Narrow(Port);
  }
  // Init gives the field back with the number as it was.
  RunAndExpect(IdButtonComPort, {"100 : Не задан номер COM порта"});
  EXPECT_EQ(TextOf(Item(IdEditComPort)), L"256");
  EXPECT_TRUE(PortFieldShowsWhole());
}

TEST_F(ConsoleWindow, PortZeroIsRefusedByTheDriverWithAPlainLine) {
  Type(IdEditComPort, L"256");
  // The line, and Init back for another try.
  RunAndExpect(IdButtonComPort, {"100 : Не задан номер COM порта"});
}

// The save dialog of "Сохранить журнал как…", answered as the operator
// would: Path typed as the file name and OK pressed (and Yes when the dialog
// asks before it replaces a file), or Cancel when Path is empty.
void ConsoleWindow::AnswerSaveDialog(const std::wstring& Path, bool Replacing) {
  PostMessageW(Window, WM_COMMAND, IdMenuSaveLogAs, 0);
  HWND Dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    Dialog = FindWindowOf(Process.dwProcessId, L"#32770");
    return Dialog != nullptr && TextOf(Dialog) == Widen(Tr(kSaveLogTitle));
  })) << "no save dialog";
  if (Path.empty()) {
    PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
  } else {
    // The file name field: a combo box in the newer dialogs, an edit in the older.
    for (const int Field : {cmb13, edt1})
      if (const HWND Name = GetDlgItem(Dialog, Field))
        SendMessageW(Name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Path.c_str()));
    PostMessageW(Dialog, WM_COMMAND, IDOK, 0);
  }
  if (Replacing) {
    HWND Confirm = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (Confirm = FindWindowOf(Process.dwProcessId, L"#32770", Dialog)) != nullptr; }))
        << "the dialog did not ask before replacing the file";
    PostMessageW(Confirm, WM_COMMAND, IDYES, 0);
  }
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Dialog); })) << "the save dialog stayed";
}

// A fresh folder in the prefix's temporary folder.
std::wstring FreshFolder() {
  wchar_t Temporary[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, Temporary);
  for (unsigned Try = GetTickCount();; ++Try) {
    const std::wstring Folder = std::wstring(Temporary) + L"kesmar-save-" + std::to_wstring(Try);
    if (CreateDirectoryW(Folder.c_str(), nullptr)) return Folder;
  }
}

std::string Contents(const std::wstring& Path) {
  std::ifstream File(std::filesystem::path(Path), std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

// The log's lines, each ended by CR LF, as a saved log holds them on Windows.
std::string SavedText(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + "\r\n";
  return Text;
}

// The program writes the file after its dialog has gone: this waits for it.
void ConsoleWindow::ExpectSaved(const std::wstring& Path) {
  EXPECT_TRUE(WaitUntil([&] { return Contents(Path) == SavedText(Log()); }))
      << "saved: " << Contents(Path) << "shown: " << SavedText(Log());
}

TEST_F(ConsoleWindow, SaveLogAsWritesTheLogAsShownAndReplacesAnOlderSave) {
  Type(IdEditComPort, L"256");
  // Over before the menu is used: a menu command during Init is dropped.
  RunAndExpect(IdButtonComPort, {"100 : Не задан номер COM порта"});
  const std::wstring Path = FreshFolder() + L"\\saved log.txt";

  AnswerSaveDialog(L"");  // the operator changes their mind
  EXPECT_EQ(GetFileAttributesW(Path.c_str()), INVALID_FILE_ATTRIBUTES);

  AnswerSaveDialog(Path);
  ExpectSaved(Path);

  OpenDispenserPort();
  Click(IdButtonStatus);
  ASSERT_TRUE(WaitUntil([&] { return Log().size() > 1 && IsWindowEnabled(Item(IdButtonStatus)); }));
  AnswerSaveDialog(Path, true);
  ExpectSaved(Path);
  EXPECT_EQ(Log().size(), 7u) << "saving logs nothing";
}

TEST_F(ConsoleWindow, SaveLogAsThatFailsSaysWhy) {
  const std::wstring Path = FreshFolder() + L"\\no such folder\\log.txt";
  AnswerSaveDialog(Path);
  HWND Box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (Box = FindWindowOf(Process.dwProcessId, L"#32770")) != nullptr; }));
  EXPECT_EQ(TextOf(Box), L"Kesmar-console");
  EXPECT_EQ(TextOf(GetDlgItem(Box, 0xFFFF)),
            Widen(Tr("Could not save the log to {1}: {2}", {Narrow(Path), "No such file or directory"})) + L".");
  PostMessageW(Box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(Box); }));
}

// A Russian-speaking user (windows.console.russian runs the window tests so)
// gets the save dialog's title and file filter, texts the window adds, in
// Russian; the other tests meanwhile find the captions and log lines as
// they are in English.
TEST_F(ConsoleWindow, SaveDialogSpeaksRussianToARussianUser) {
  if (UserLanguage() != TLanguage::Russian) GTEST_SKIP() << "not a Russian-speaking user";
  PostMessageW(Window, WM_COMMAND, IdMenuSaveLogAs, 0);
  HWND Dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (Dialog = FindWindowOf(Process.dwProcessId, L"#32770")) != nullptr; }));
  EXPECT_TRUE(WaitUntil([&] { return TextOf(Dialog) == L"Сохранить журнал как"; })) << Narrow(TextOf(Dialog));
  EXPECT_EQ(TextOf(GetDlgItem(Dialog, cmb1)), L"Все файлы (*.*)");
  PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(Dialog); }));
}

// "Открыть папку журнала" hands the journal's folder to the shell, which
// shows it in a window of its own (Wine's titled by the folder's name).
TEST_F(ConsoleWindow, OpenJournalFolderShowsTheFolderThroughTheShell) {
  PostMessageW(Window, WM_COMMAND, IdMenuOpenJournalFolder, 0);
  HWND Folder = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (Folder = FindWindowW(nullptr, L"journal")) != nullptr; }))
      << "no window shows the journal's folder";
  DWORD Shell = 0;
  GetWindowThreadProcessId(Folder, &Shell);
  EXPECT_NE(Shell, Process.dwProcessId);
  PostMessageW(Folder, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(Folder); }));
  EXPECT_TRUE(Log().empty());
}

// A window whose journal cannot be made: %LOCALAPPDATA% names a file.
class ConsoleWindowWithoutJournal : public ConsoleWindow {
 protected:
  void SetUp() override {
    const std::wstring Folder = FreshFolder();
    NotAFolder = Folder + L"\\not a folder";
    CloseHandle(CreateFileW(NotAFolder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    wchar_t Old[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"LOCALAPPDATA", Old, MAX_PATH) > 0) OldLocalAppData = Old;
    // The program started in SetUp inherits it.
    SetEnvironmentVariableW(L"LOCALAPPDATA", NotAFolder.c_str());
    ConsoleWindow::SetUp();
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"LOCALAPPDATA", OldLocalAppData.empty() ? nullptr : OldLocalAppData.c_str());
    ConsoleWindow::TearDown();
  }

  std::wstring NotAFolder;
  std::wstring OldLocalAppData;
};

// The status line says why, as in the Qt window; the commands run all the same.
TEST_F(ConsoleWindowWithoutJournal, StatusLineSaysTheJournalStoppedAndCommandsRun) {
  EXPECT_TRUE(WaitUntil([&] { return TextOf(Item(IdStatusLine)).starts_with(L"Journal stopped: "); }))
      << Narrow(TextOf(Item(IdStatusLine)));
  OpenDispenserPort();
  Click(IdButtonStatus);
  EXPECT_TRUE(WaitUntil([&] { return Log().size() == 6 && IsWindowEnabled(Item(IdButtonStatus)); }))
      << testing::PrintToString(Log());
}

// Init, then every button with the counts the Linux pseudo-terminal suite
// uses: the log reads line for line what the driver reported there.
TEST_F(ConsoleWindow, EveryButtonAgainstTheVirtualDispenserLogsAsOnLinux) {
  // Waits until Init and the port field are off and the command buttons on.
  OpenDispenserPort();
  EXPECT_TRUE(Log().empty()) << "a successful Init logs nothing";
  EXPECT_EQ(TabOrder(),
            (std::vector<int>{IdMemoMessages, IdButtonStatus, IdButtonExit, IdButtonLowerTest, IdButtonReadPort,
                              IdButtonUpperTest, IdButtonLowerDispense, IdButtonUpperDispense, IdButtonUpperLower,
                              IdButtonPurge, IdEditLower, IdEditUpper}));

  const struct {
    const char* Command;
    int Button;
    const wchar_t* Upper;
    const wchar_t* Lower;
  } kRuns[] = {
      {"GetStatus", IdButtonStatus, L"0", L"0"},
      {"Purge", IdButtonPurge, L"0", L"0"},
      {"TestLower", IdButtonLowerTest, L"0", L"0"},
      {"TestUpper", IdButtonUpperTest, L"0", L"0"},
      {"DispenseUpper", IdButtonUpperDispense, L"5", L"0"},
      {"DispenseLower", IdButtonLowerDispense, L"0", L"60"},
      {"DispenseUpperLower", IdButtonUpperLower, L"12", L"7"},
  };
  std::vector<std::string> Expected;
  for (const auto& Run : kRuns) {
    SCOPED_TRACE(Run.Command);
    const TCommandCase& Case = *std::find_if(SevenCommands().begin(), SevenCommands().end(),
                                             [&](const TCommandCase& C) { return std::string(C.Name) == Run.Command; });
    const std::vector<uint8_t> Reply = BuildReplyFrame(Case.ReplyPayload);
    Type(IdEditUpper, Run.Upper);
    Type(IdEditLower, Run.Lower);
    Expected = Appended(Expected, Shown({Case.Outgoing,
                                         {150, "<-ASC"},
                                         {2, HexDump(Reply.data(), Reply.size())},
                                         {211, "->ASC"},
                                         Case.Result,
                                         {110, "Error couse: Good"}}));
    RunAndExpect(Run.Button, Expected);
    if (Run.Button == IdButtonStatus) {
      if (const char* Picture = std::getenv("KESMAR_SCREENSHOT")) {
        // The command's end gives the controls back one by one: the picture
        // waits for the last and for the window to be painted.
        EXPECT_TRUE(
            WaitUntil([&] { return IsWindowEnabled(Item(IdEditUpper)) && IsWindowEnabled(Item(IdEditLower)); }));
        RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(WriteScreenPicture(RectOf(Window), WinePath(Picture)));
      }
    }
  }

  // A count the driver refuses: one error line, nothing sent.
  Type(IdEditUpper, L"0");
  Expected = Appended(Expected, {"Ошибка : 106 : No correct required value of bills"});
  RunAndExpect(IdButtonUpperDispense, Expected);

  Click(IdButtonExit);
  EXPECT_EQ(WaitForSingleObject(Process.hProcess, 20000), WAIT_OBJECT_0) << "Exit ends the program";
  DWORD ExitCode = 1;
  GetExitCodeProcess(Process.hProcess, &ExitCode);
  EXPECT_EQ(ExitCode, 0u);
}

}  // namespace
