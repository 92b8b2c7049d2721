#include "Win32Form.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "ConsoleName.h"
#include "JournalMenu.h"
#include "KesmarVersion.h"
#include "StatusLine.h"
#include "StopQuestion.h"
#include "Translate.h"
#include "Win32Box.h"
#include "Win32Resources.h"
#include "WindowsText.h"

TForm1* Form1 = nullptr;
TDispenser* Dispenser = nullptr;

namespace {

constexpr const wchar_t* kWindowClass = L"TForm1";
constexpr const wchar_t* kContactEmail = L"" KESMAR_CONTACT_EMAIL;
constexpr const wchar_t* kWebPage = L"" KESMAR_WEB_PAGE;

// Posted by whichever thread has new log lines or a new status line.
constexpr UINT kShowLogLines = WM_APP + 2;
constexpr UINT kShowStatus = WM_APP + 3;
// Looks for the open port's device between commands.
constexpr UINT_PTR kDeviceWatchTimer = 1;

// The menu bar's drop-downs: "Инфо", then "Журнал".
constexpr UINT kInfoMenuPosition = 0;
constexpr UINT kJournalMenuPosition = 1;

// Tab moves the focus on, also out of the log, as in the other controls.
LRESULT CALLBACK MemoProc(HWND Memo, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR) {
  if (Message == WM_GETDLGCODE) {
    LRESULT Code = DefSubclassProc(Memo, Message, WParam, LParam);
    const MSG* Key = reinterpret_cast<const MSG*>(LParam);
    if (Key != nullptr && Key->message == WM_KEYDOWN && Key->wParam == VK_TAB)
      Code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    return Code;
  }
  return DefSubclassProc(Memo, Message, WParam, LParam);
}

DWORD StyleOf(TControlKind Kind) {
  switch (Kind) {
    case TControlKind::Button: return BS_PUSHBUTTON | WS_TABSTOP;
    case TControlKind::Edit: return ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
    case TControlKind::CountEdit: return ES_CENTER | ES_NUMBER | WS_TABSTOP;
    case TControlKind::Memo:
      // Wraps at its right edge (no horizontal scrolling), no scroll bars.
      return ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP;
    case TControlKind::Label: return SS_LEFT;
  }
  return 0;
}

const wchar_t* ClassOf(TControlKind Kind) {
  switch (Kind) {
    case TControlKind::Button: return WC_BUTTONW;
    case TControlKind::Label: return WC_STATICW;
    default: return WC_EDITW;
  }
}

// Text's size in Font on Window's display.
SIZE TextSize(HWND Window, HFONT Font, const std::wstring& Text) {
  const HDC Context = GetDC(Window);
  const HGDIOBJ Before = SelectObject(Context, Font);
  SIZE Size{};
  GetTextExtentPoint32W(Context, Text.c_str(), static_cast<int>(Text.size()), &Size);
  SelectObject(Context, Before);
  ReleaseDC(Window, Context);
  return Size;
}

// Text cut at its end with "…" to what the status line shows in Font, as the
// Qt window does.
std::wstring ElidedToFit(HWND Status, HFONT Font, const std::wstring& Text) {
  RECT Area{};
  GetClientRect(Status, &Area);
  // The part's borders and the size grip's corner take this much.
  const int Width = Area.right - Area.left - 6 * GetSystemMetrics(SM_CXEDGE) - GetSystemMetrics(SM_CXVSCROLL);
  std::wstring Shown = Text;
  for (size_t Keep = Text.size(); TextSize(Status, Font, Shown).cx > Width && Keep > 0;)
    Shown = Text.substr(0, --Keep) + L"…";
  return Shown;
}

// Labels take their captions' size in the font in use, from their Left and
// Top: a wider font than designed would clip them.
void FitToCaption(HWND Label, HFONT Font, const wchar_t* Caption, const RECT& Place) {
  const SIZE Size = TextSize(Label, Font, Caption);
  SetWindowPos(Label, nullptr, Place.left, Place.top, Size.cx, std::max<LONG>(Size.cy, Place.bottom - Place.top),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The width of Count of Font's widest digit: the port field's number at its longest.
LONG DigitsWidth(HWND Field, HFONT Font, int Count) {
  LONG Widest = 0;
  for (wchar_t Digit = L'0'; Digit <= L'9'; ++Digit) Widest = std::max(Widest, TextSize(Field, Font, {Digit}).cx);
  return Widest * Count;
}

// Font, narrowed where its digits are too wide (Wine's stand-in for Tahoma)
// until three of them fit the port field, whose size stays, with the
// edit's lead pixel before them and the caret after.
HFONT PortFieldFont(HWND Field, HFONT Font) {
  RECT Client{};
  GetClientRect(Field, &Client);
  LOGFONTW Shape{};
  GetObjectW(Font, sizeof(Shape), &Shape);
  HFONT Fitted = CreateFontIndirectW(&Shape);
  for (LONG Width = DigitsWidth(Field, Fitted, 1); DigitsWidth(Field, Fitted, 3) + 2 > Client.right && Width > 1;) {
    DeleteObject(Fitted);
    Shape.lfWidth = --Width;
    Fitted = CreateFontIndirectW(&Shape);
  }
  return Fitted;
}

// The window's DPI: its monitor's where the system tells it (Windows 10
// and later), else the screen's.
UINT DpiOf(HWND Window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  // Through the generic function type, which the compiler takes as any.
  static const auto GetDpi = reinterpret_cast<TGetDpiForWindow>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (GetDpi != nullptr)
    if (const UINT Dpi = GetDpi(Window); Dpi > 0) return Dpi;
  const HDC Screen = GetDC(nullptr);
  const int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  return Dpi > 0 ? static_cast<UINT>(Dpi) : kDesignDpi;
}

// Tahoma, 11 pixels high at 96 dpi (8 points), for every control.
HFONT ControlFont(UINT Dpi) {
  return CreateFontW(-ScaledToDpi(kFontHeight, Dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

}  // namespace

TForm1::TForm1(HINSTANCE Instance) {
  INITCOMMONCONTROLSEX Common{sizeof(Common), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Common);
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof(Class);
  Class.lpfnWndProc = WindowProc;
  Class.hInstance = Instance;
  Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  Class.hIcon = LoadIconW(Instance, MAKEINTRESOURCEW(IDI_TOVRIN_KESMAR));
  // The title bar's small icon from the small images, not the large one shrunk.
  Class.hIconSm = static_cast<HICON>(LoadImageW(Instance, MAKEINTRESOURCEW(IDI_TOVRIN_KESMAR), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  Class.lpszClassName = kWindowClass;
  RegisterClassExW(&Class);

  FMenu = CreateMainMenu();
  // Sized once its DPI is known (FitToDpi).
  CreateWindowExW(0, kWindowClass, L"Tovrin Kesmar", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, kClientWidth,
                  kClientHeight, nullptr, FMenu, Instance, this);
  CreateControls();
  FitToDpi(DpiOf(FWindow));
  // A journal that stops says why in the status line; the run goes on.
  FJournal = std::make_unique<TJournal>(TJournal::DefaultFolder(), kConsoleName,
                                        [this](const std::string& Why) { Logic.JournalStopped(Why); });
  FJournal->Note("kesmar-console " KESMAR_VERSION " (Windows)");
  FormCreate();
}

TForm1::~TForm1() {
  if (FWindow != nullptr) DestroyWindow(FWindow);
  DeleteObject(FFont);
  DeleteObject(FPortFont);
}

HMENU TForm1::CreateMainMenu() const {
  const HMENU Info = CreatePopupMenu();
  std::wstring MailCaption;
  // An ampersand in the address is shown as it is, not as an access key.
  for (const wchar_t* Letter = kContactEmail; *Letter != L'\0'; ++Letter)
    MailCaption += *Letter == L'&' ? std::wstring(L"&&") : std::wstring(1, *Letter);
  AppendMenuW(Info, MF_STRING, IdMenuMail, MailCaption.c_str());
  AppendMenuW(Info, MF_STRING, IdMenuAboutDeveloper1, L"О разработчике");
  const HMENU Journal = CreatePopupMenu();
  AppendMenuW(Journal, MF_STRING, IdMenuOpenJournalFolder, L"Открыть папку журнала");
  AppendMenuW(Journal, MF_STRING, IdMenuSaveLogAs, L"Сохранить журнал как…");
  const HMENU Main = CreateMenu();
  AppendMenuW(Main, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(Info), L"Инфо");
  AppendMenuW(Main, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(Journal), L"Журнал");
  return Main;
}

void TForm1::CreateControls() {
  const HINSTANCE Instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(FWindow, GWLP_HINSTANCE));
  for (const TControlLayout& Layout : kControls) {
    const bool Enabled = !Layout.Control || EnabledIn(TFormState::PortClosed, *Layout.Control);
    const bool Sunken = Layout.Kind == TControlKind::Edit || Layout.Kind == TControlKind::CountEdit ||
                        Layout.Kind == TControlKind::Memo;
    const HWND Child = CreateWindowExW(Sunken ? WS_EX_CLIENTEDGE : 0, ClassOf(Layout.Kind), Layout.Caption,
                                       WS_CHILD | WS_VISIBLE | StyleOf(Layout.Kind) | (Enabled ? 0 : WS_DISABLED),
                                       Layout.Left, Layout.Top, Layout.Width, Layout.Height, FWindow,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(Layout.Id)), Instance, nullptr);
    if (Layout.Kind == TControlKind::CountEdit) SendMessageW(Child, EM_LIMITTEXT, 2, 0);
    if (Layout.Kind == TControlKind::Memo) {
      SendMessageW(Child, EM_SETLIMITTEXT, 0, 0);  // 0: as long as the system allows
      SetWindowSubclass(Child, MemoProc, 0, 0);
      Runner.KeepReadable(Child);
    }
  }
  CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, FWindow,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdStatusLine)), Instance, nullptr);
}

void TForm1::FitToDpi(UINT Dpi) {
  const HFONT OldFont = FFont;
  const HFONT OldPortFont = FPortFont;
  FFont = ControlFont(Dpi);
  for (const TControlLayout& Layout : kControls) {
    const HWND Child = Control(Layout.Id);
    const RECT Place = ScaledToDpi(Layout, Dpi);
    MoveWindow(Child, Place.left, Place.top, Place.right - Place.left, Place.bottom - Place.top, FALSE);
    SendMessageW(Child, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    // The port field is narrow: without the edit's own margins, in a font
    // that fits, a three-digit port number shows whole; its place and size
    // stay.
    if (Layout.Id == IdEditComPort) {
      FPortFont = PortFieldFont(Child, FFont);
      SendMessageW(Child, WM_SETFONT, reinterpret_cast<WPARAM>(FPortFont), FALSE);
      SendMessageW(Child, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    }
    if (Layout.Kind == TControlKind::Label) FitToCaption(Child, FFont, Layout.Caption, Place);
  }
  const HWND Status = Control(IdStatusLine);
  SendMessageW(Status, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
  SendMessageW(Status, WM_SIZE, 0, 0);
  if (OldFont != nullptr) DeleteObject(OldFont);
  if (OldPortFont != nullptr) DeleteObject(OldPortFont);

  // The client area at its designed size in this DPI, the status line under
  // it; the frame and the menu bar as the system draws them now.
  RECT Frame{}, Client{}, StatusFrame{};
  GetWindowRect(FWindow, &Frame);
  GetClientRect(FWindow, &Client);
  GetWindowRect(Status, &StatusFrame);
  const SIZE Size{(Frame.right - Frame.left) - Client.right + ScaledToDpi(kClientWidth, Dpi),
                  (Frame.bottom - Frame.top) - Client.bottom + ScaledToDpi(kClientHeight, Dpi) +
                      (StatusFrame.bottom - StatusFrame.top)};
  FDesignedSize = Size;
  SetWindowPos(FWindow, nullptr, 0, 0, Size.cx, Size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(FWindow, nullptr, TRUE);
}

int TForm1::Run(int Show) {
  ShowWindow(FWindow, Show);
  UpdateWindow(FWindow);
  MSG Message;
  while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
    // Enter and the keypad's Enter press the focused button, as Space does;
    // the dialog keys below would turn them into a default button's command.
    if (Message.message == WM_KEYDOWN && Message.wParam == VK_RETURN && IsOwnButton(Message.hwnd)) {
      SendMessageW(Message.hwnd, BM_CLICK, 0, 0);
      continue;
    }
    // Tab and Shift+Tab move the focus through the controls, and through
    // the question's buttons.
    if (IsBoxMessage(Message) || (FWindow != nullptr && IsDialogMessageW(FWindow, &Message))) continue;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
  return static_cast<int>(Message.wParam);
}

LRESULT CALLBACK TForm1::WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCCREATE) {
    auto* Form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    Form->FWindow = Window;
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Form));
  }
  auto* Form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  return Form != nullptr ? Form->Dispatch(Message, WParam, LParam) : DefWindowProcW(Window, Message, WParam, LParam);
}

LRESULT TForm1::Dispatch(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_COMMAND:
      if (HIWORD(WParam) == BN_CLICKED) OnCommand(LOWORD(WParam));
      return 0;
    case WM_SIZE:
      // The status line keeps to the bottom edge; the controls keep their
      // places. A wider window shows more of the status text.
      SendMessageW(Control(IdStatusLine), WM_SIZE, 0, 0);
      ShowStatusText();
      return 0;
    case WM_NOTIFY: {
      // A click on the status line shows its whole text.
      const NMHDR* Note = reinterpret_cast<const NMHDR*>(LParam);
      if (Note->idFrom == IdStatusLine && Note->code == NM_CLICK) ShowText(Widen(Tr("Status")), FStatusText);
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: the system's rectangle first, then
      // the client area and its font at their designed proportions.
      const RECT* Suggested = reinterpret_cast<const RECT*>(LParam);
      FDesignedSize = {};
      SetWindowPos(FWindow, nullptr, Suggested->left, Suggested->top, Suggested->right - Suggested->left,
                   Suggested->bottom - Suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      FitToDpi(HIWORD(WParam));
      return 0;
    }
    case WM_GETMINMAXINFO:
      // Never smaller than designed: the controls keep their places and
      // would be cut off.
      if (FDesignedSize.cx > 0)
        reinterpret_cast<MINMAXINFO*>(LParam)->ptMinTrackSize = {FDesignedSize.cx, FDesignedSize.cy};
      return 0;
    case WM_SETCURSOR:
      // The busy cursor while a command runs; clicks are dropped meanwhile.
      if (Runner.Busy()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case TWin32CommandRunner::kCallDone: Runner.CallDone(); return 0;
    case WM_CTLCOLORSTATIC:
      // The log keeps its colours while a command holds it read-only.
      if (reinterpret_cast<HWND>(LParam) == Control(IdMemoMessages)) {
        const HDC Memo = reinterpret_cast<HDC>(WParam);
        SetTextColor(Memo, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(Memo, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case kShowLogLines: ShowLogLines(); return 0;
    case kShowStatus: ShowStatusText(); return 0;
    case WM_TIMER:
      if (WParam == kDeviceWatchTimer) {
        Logic.WatchDevice();
        return 0;
      }
      break;
    case WM_CLOSE:
      // While a command runs the operator is asked whether to give it up;
      // the window closes once it has ended.
      if (Runner.Busy()) {
        if (!FCloseRequested && FQuestion == nullptr) AskToAbandon();
        return 0;
      }
      DestroyWindow(FWindow);
      return 0;
    case WM_DESTROY:
      // The system releases the port with the process; the driver is not told.
      SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
      FWindow = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(FWindow, Message, WParam, LParam);
}

void TForm1::OnCommand(int Id) {
  switch (Id) {
    case IdButtonComPort: return Invoke(&TForm1::ButtonComPortClick);
    case IdButtonStatus: return Invoke(&TForm1::ButtonStatusClick);
    case IdButtonExit: return Invoke(&TForm1::ButtonExitClick);
    case IdButtonLowerTest: return Invoke(&TForm1::ButtonLowerTestClick);
    case IdButtonReadPort: return Invoke(&TForm1::ButtonReadPortClick);
    case IdButtonUpperTest: return Invoke(&TForm1::ButtonUpperTestClick);
    case IdButtonUpperDispense: return Invoke(&TForm1::ButtonUpperDispenseClick);
    case IdButtonLowerDispense: return Invoke(&TForm1::ButtonLowerDispenseClick);
    case IdButtonUpperLower: return Invoke(&TForm1::ButtonUpperLowerClick);
    case IdButtonPurge: return Invoke(&TForm1::ButtonPurgeClick);
    case IdMenuAboutDeveloper1: return Invoke(&TForm1::AboutDeveloper1Click);
    case IdMenuMail: return Invoke(&TForm1::MailClick);
    case IdMenuOpenJournalFolder: return Invoke(&TForm1::OpenJournalFolderClick);
    case IdMenuSaveLogAs: return Invoke(&TForm1::SaveLogAsClick);
  }
}

void TForm1::Invoke(THandler Handler) {
  // No handler starts while a driver call runs, not even for a press that
  // bypassed the input (BM_CLICK from another program).
  if (Runner.Busy()) return;
  const HWND Focus = GetFocus();
  FFocusPlaced = false;
  try {
    (this->*Handler)();
  } catch (const std::exception& Error) {
    ShowException(FWindow, Error);
  }
  // The handler's new state held the control that had the focus, and put
  // it nowhere on purpose.
  if (!FFocusPlaced && FWindow != nullptr && Focus != nullptr && IsChild(FWindow, Focus) && !IsWindowEnabled(Focus))
    HandFocusOn(Focus);
  if (FCloseRequested && FWindow != nullptr) {
    Logic.ClosePort();
    DestroyWindow(FWindow);
  }
}

void TForm1::AskToAbandon() {
  // Without a loop of its own: a command that ends while the question is
  // open shows its end behind it.
  FQuestion = OpenBox(FWindow, TBoxKind::Question, ApplicationTitle(), Widen(StopQuestionText()), [this](int Answer) {
    FQuestion = nullptr;
    if (Answer != IDYES) {
      RestoreFocus();
      return;
    }
    // The command may have ended while the question was open: the window
    // then closes at once; a command still running is stopped, and the
    // window closes once it has ended (Invoke).
    if (!Runner.Busy()) {
      Logic.ClosePort();
      DestroyWindow(FWindow);
      return;
    }
    FCloseRequested = true;
    Logic.AbandonCommand();
  });
}

void TForm1::FormCreate() {
  Dispenser = new TDispenser();
  Logic.FormCreate(*Dispenser, *FJournal, [this](const TLogReport& Report) { ShowLogLine(Report.Line); });
  SetTimer(FWindow, kDeviceWatchTimer, static_cast<UINT>(kDeviceWatchInterval.count()), nullptr);
}

void TForm1::ShowLogLine(const std::string& Line) {
  {
    const std::lock_guard Lock(FPendingLock);
    FPendingLines.push_back(Widen(Line));
  }
  PostMessageW(FWindow, kShowLogLines, 0, 0);
}

void TForm1::ShowLogLines() {
  std::deque<std::wstring> Lines;
  {
    const std::lock_guard Lock(FPendingLock);
    Lines.swap(FPendingLines);
  }
  const HWND Memo = Control(IdMemoMessages);
  for (const std::wstring& Line : Lines) {
    // Appended as the new last line, after whatever the log holds already
    // (the operator may have typed into it).
    const int End = GetWindowTextLengthW(Memo);
    SendMessageW(Memo, EM_SETSEL, End, End);
    const std::wstring Text = End > 0 ? L"\r\n" + Line : Line;
    SendMessageW(Memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Text.c_str()));
  }
  // The newest line is on screen also when the operator had scrolled back.
  SendMessageW(Memo, EM_SCROLLCARET, 0, 0);
}

void TForm1::ShowStatus(const std::string& Text) {
  {
    const std::lock_guard Lock(FPendingLock);
    FPendingStatus = Widen(Text);
  }
  PostMessageW(FWindow, kShowStatus, 0, 0);
}

void TForm1::ShowStatusText() {
  {
    const std::lock_guard Lock(FPendingLock);
    FStatusText = FPendingStatus;
  }
  const HWND Status = Control(IdStatusLine);
  if (Status == nullptr) return;  // a size before the status line is made
  const std::wstring Shown = ElidedToFit(Status, FFont, FStatusText);
  SendMessageW(Status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Shown.c_str()));
}

void TForm1::ButtonComPortClick() { Logic.ButtonComPortClick(); }

void TForm1::ButtonReadPortClick() { Logic.ButtonReadPortClick(); }

void TForm1::ButtonExitClick() {
  Logic.ButtonExitClick();
  DestroyWindow(FWindow);
}

void TForm1::ButtonStatusClick() { Logic.ButtonStatusClick(); }

void TForm1::ButtonPurgeClick() { Logic.ButtonPurgeClick(); }

void TForm1::ButtonUpperTestClick() { Logic.ButtonUpperTestClick(); }

void TForm1::ButtonLowerTestClick() { Logic.ButtonLowerTestClick(); }

void TForm1::ButtonUpperDispenseClick() { Logic.ButtonUpperDispenseClick(); }

void TForm1::ButtonLowerDispenseClick() { Logic.ButtonLowerDispenseClick(); }

void TForm1::ButtonUpperLowerClick() { Logic.ButtonUpperLowerClick(); }

void TForm1::MailClick() {
  ShellExecuteW(FWindow, L"open", (std::wstring(L"mailto:") + kContactEmail).c_str(), nullptr, nullptr, SW_SHOW);
}

void TForm1::AboutDeveloper1Click() { ShellExecuteW(FWindow, L"open", kWebPage, nullptr, nullptr, SW_SHOW); }

void TForm1::OpenJournalFolderClick() {
  // Without a program that opens folders the operator still learns where the
  // journal is; Ctrl+C copies a message box's text.
  const INT_PTR Opened =
      reinterpret_cast<INT_PTR>(ShellExecuteW(FWindow, L"open", FJournal->Folder().c_str(), nullptr, nullptr, SW_SHOW));
  if (Opened <= 32) ShowText(Widen(Tr(kJournalFolderTitle)), FJournal->Folder().wstring());
}

void TForm1::ShowText(const std::wstring& Title, const std::wstring& Text) {
  ShowBox(FWindow, TBoxKind::Information, Title, Text);
}

void TForm1::SaveLogAsClick() {
  // Proposed in the operator's home folder, as the Qt window does.
  std::wstring File = Widen(kSavedLogName);
  if (const wchar_t* Home = _wgetenv(L"USERPROFILE"); Home != nullptr && *Home != L'\0')
    File = (std::filesystem::path(Home) / File).wstring();
  File.resize(32768);  // the longest path Windows allows
  const std::wstring Title = Widen(Tr(kSaveLogTitle));
  // The name and its pattern, each ended by a null; c_str() adds the list's last.
  const std::wstring Filter = Widen(Tr("All files (*.*)")) + L'\0' + L"*.*" + L'\0';
  OPENFILENAMEW Dialog{};
  Dialog.lStructSize = sizeof(Dialog);
  Dialog.hwndOwner = FWindow;
  Dialog.lpstrFile = File.data();
  Dialog.nMaxFile = static_cast<DWORD>(File.size());
  Dialog.lpstrTitle = Title.c_str();
  Dialog.lpstrFilter = Filter.c_str();
  // The save itself says why when the folder is missing or refuses it.
  Dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&Dialog)) return;  // the operator changed their mind
  File.resize(File.find(L'\0'));
  SaveLog(std::filesystem::path(File), FieldText(TFormControl::MemoMessages));
}

std::string TForm1::FieldText(TFormControl Field) const {
  const HWND Edit = Control(*IdOf(Field));
  std::wstring Text(static_cast<size_t>(GetWindowTextLengthW(Edit)) + 1, L'\0');
  Text.resize(static_cast<size_t>(GetWindowTextW(Edit, Text.data(), static_cast<int>(Text.size()))));
  return Narrow(Text);
}

void TForm1::SetEnabled(TFormControl Field, bool Enabled) {
  if (const auto Id = IdOf(Field)) {
    EnableWindow(Control(*Id), Enabled);
    return;
  }
  // The journal's menu is held and given back with the Info menu: together
  // they are the window's menu.
  for (const UINT Position : {kInfoMenuPosition, kJournalMenuPosition})
    EnableMenuItem(FMenu, Position, MF_BYPOSITION | (Enabled ? MF_ENABLED : MF_GRAYED));
  DrawMenuBar(FWindow);
}

bool TForm1::IsOwnButton(HWND Control) const {
  if (FWindow == nullptr || GetParent(Control) != FWindow) return false;
  return (SendMessageW(Control, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON) != 0;
}

void TForm1::HandFocusOn(HWND From) {
  // The next control in tab order that takes the focus, past the log: after
  // a keyboard "Init" the keyboard goes on with the buttons.
  HWND Next = From;
  for (size_t Step = 0; Step < std::size(kControls); ++Step) {
    Next = GetNextDlgTabItem(FWindow, Next, FALSE);
    if (Next == nullptr) return;
    if (Next != Control(IdMemoMessages)) {
      PutFocus(Next);
      return;
    }
  }
}

void TForm1::RememberFocus() { FFocus = GetFocus(); }

void TForm1::RestoreFocus() {
  if (FFocus != nullptr && IsWindowEnabled(FFocus)) PutFocus(FFocus);
}

void TForm1::Focus(TFormControl Field) {
  if (const auto Id = IdOf(Field)) PutFocus(Control(*Id));
  FFocusPlaced = true;
}

void TForm1::PutFocus(HWND To) {
  // The open question keeps the keyboard; the control gets it once the
  // question is answered.
  if (FQuestion != nullptr) {
    FFocus = To;
    return;
  }
  SetFocus(To);
}

void TForm1::RunDriverCall(const std::function<void()>& Call) { Runner.Run(Call); }
