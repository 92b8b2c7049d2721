#include "Win32ErrorBox.h"

#include <algorithm>

#include "ErrorBoxSize.h"
#include "ExecutableStem.h"
#include "WindowsText.h"

namespace {

// Room the frame, the icon, the margins and the button take around the text.
constexpr int kAround = 160;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
// The edit control's own rounding, so that a line measured to fit is not wrapped.
constexpr int kTextSlack = 6;
constexpr int kTextId = 0xFFFF;  // the text's identifier in the system's message box

struct TBoxText {
  std::wstring Title;
  std::wstring Text;
  HFONT Font = nullptr;  // the message font, made for the box and deleted after it
};

// An empty modal dialog: its controls are made and placed once its font and
// monitor are known.
struct alignas(DWORD) TEmptyDialog {
  DLGTEMPLATE Template{};
  WORD Menu = 0, Class = 0, Title = 0;
};

NONCLIENTMETRICSW SystemMetrics() {
  NONCLIENTMETRICSW Metrics{};
  Metrics.cbSize = sizeof(Metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0);
  return Metrics;
}

// Text's size in Font; with a MaxWidth it wraps there, inside a word too, as
// the edit control that shows it does.
SIZE MeasuredText(HFONT Font, const std::wstring& Text, int MaxWidth = 0) {
  const HDC Context = CreateCompatibleDC(nullptr);
  const HGDIOBJ Before = SelectObject(Context, Font);
  RECT Rect{0, 0, MaxWidth, 0};
  const UINT Wrap = MaxWidth > 0 ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE;
  DrawTextW(Context, Text.c_str(), static_cast<int>(Text.size()), &Rect,
            DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | Wrap);
  SelectObject(Context, Before);
  DeleteDC(Context);
  return {Rect.right - Rect.left, Rect.bottom - Rect.top};
}

HWND MakeControl(HWND Box, const wchar_t* Class, const std::wstring& Text, DWORD Style, int Id, HFONT Font) {
  const HWND Control = CreateWindowExW(0, Class, Text.c_str(), WS_CHILD | WS_VISIBLE | Style, 0, 0, 0, 0, Box,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), nullptr, nullptr);
  SendMessageW(Control, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  return Control;
}

// The free area of the monitor that shows Window.
RECT WorkArea(HWND Window) {
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof(Monitor);
  GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST), &Monitor);
  return Monitor.rcWork;
}

// Makes the box's controls, sizes it to its text and title, and centres it
// over its owner, moved in so that every edge (and OK) is on the free area.
void Arrange(HWND Box, TBoxText& Shown) {
  const HWND Owner = GetWindow(Box, GW_OWNER);
  const RECT Work = WorkArea(Owner ? Owner : Box);
  const int WorkWidth = Work.right - Work.left;
  const int WorkHeight = Work.bottom - Work.top;
  const NONCLIENTMETRICSW Metrics = SystemMetrics();
  Shown.Font = CreateFontIndirectW(&Metrics.lfMessageFont);
  SetWindowTextW(Box, Shown.Title.c_str());

  // As wide as the longest line, up to the width where it wraps; a text
  // taller than the free area scrolls.
  const SIZE Text = MeasuredText(Shown.Font, Shown.Text, std::max(1, std::min(kErrorTextWidth, WorkWidth - kAround)));
  const int MaxHeight = std::max(1, WorkHeight - kAround);
  const bool Scrolls = Text.cy > MaxHeight;
  const int TextWidth = Text.cx + kTextSlack + (Scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  const int TextHeight = std::min<int>(Text.cy, MaxHeight);
  const int IconSize = GetSystemMetrics(SM_CXICON);

  // The text with Windows line ends, read only but selectable, so the operator can copy it.
  std::wstring EditText;
  for (const wchar_t Character : Shown.Text)
    EditText += Character == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, Character);
  const HWND Icon = MakeControl(Box, L"STATIC", L"", SS_ICON, -1, Shown.Font);
  SendMessageW(Icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_ERROR)), 0);
  const HWND TextControl =
      MakeControl(Box, L"EDIT", EditText, ES_MULTILINE | ES_READONLY | (Scrolls ? WS_VSCROLL : 0), kTextId, Shown.Font);
  SendMessageW(TextControl, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  const HWND Ok = MakeControl(Box, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, Shown.Font);

  // The title is read whole, also over a short text.
  const HFONT TitleFont = CreateFontIndirectW(&Metrics.lfCaptionFont);
  const int TitleWidth = MeasuredText(TitleFont, Shown.Title).cx + kTitleBarRoom;
  DeleteObject(TitleFont);
  const DWORD Style = static_cast<DWORD>(GetWindowLongPtrW(Box, GWL_STYLE));
  const DWORD ExStyle = static_cast<DWORD>(GetWindowLongPtrW(Box, GWL_EXSTYLE));
  RECT Frame{0, 0, kMargin + IconSize + kMargin + TextWidth + kMargin,
             kMargin + std::max(IconSize, TextHeight) + kMargin + kButtonHeight + kMargin};
  AdjustWindowRectEx(&Frame, Style, FALSE, ExStyle);
  const int Width = std::min<int>(std::max<int>(Frame.right - Frame.left, TitleWidth), WorkWidth);
  const int Height = std::min<int>(Frame.bottom - Frame.top, WorkHeight);

  RECT Over = Work;
  if (Owner) GetWindowRect(Owner, &Over);
  const int Left =
      std::clamp<int>((Over.left + Over.right - Width) / 2, Work.left, std::max<int>(Work.left, Work.right - Width));
  const int Top =
      std::clamp<int>((Over.top + Over.bottom - Height) / 2, Work.top, std::max<int>(Work.top, Work.bottom - Height));
  SetWindowPos(Box, nullptr, Left, Top, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);

  RECT Client{};
  GetClientRect(Box, &Client);
  MoveWindow(Icon, kMargin, kMargin, IconSize, IconSize, FALSE);
  MoveWindow(TextControl, kMargin + IconSize + kMargin, kMargin, TextWidth, TextHeight, FALSE);
  MoveWindow(Ok, (Client.right - kButtonWidth) / 2, Client.bottom - kMargin - kButtonHeight, kButtonWidth,
             kButtonHeight, FALSE);
  SetFocus(Ok);
}

INT_PTR CALLBACK BoxProcedure(HWND Box, UINT Message, WPARAM W, LPARAM L) {
  switch (Message) {
    case WM_INITDIALOG: Arrange(Box, *reinterpret_cast<TBoxText*>(L)); return FALSE;  // the focus is on OK
    case WM_COMMAND:
      if (LOWORD(W) == IDOK || LOWORD(W) == IDCANCEL) EndDialog(Box, IDOK);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

std::wstring ApplicationTitle(const std::wstring& ExecutablePath) {
  std::wstring Stem = ExecutableStem(ExecutablePath);
  if (Stem.empty()) return Stem;
  CharUpperBuffW(Stem.data(), 1);
  CharLowerBuffW(Stem.data() + 1, static_cast<DWORD>(Stem.size() - 1));
  return Stem;
}

std::wstring ApplicationTitle() {
  wchar_t Path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Path, MAX_PATH);
  return ApplicationTitle(Path);
}

void ShowErrorBox(HWND Owner, const std::wstring& Title, const std::wstring& Text) {
  TEmptyDialog Dialog;
  Dialog.Template.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  Dialog.Template.dwExtendedStyle = WS_EX_DLGMODALFRAME;
  TBoxText Shown{Title, Text};
  MessageBeep(MB_ICONERROR);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &Dialog.Template, Owner, BoxProcedure,
                          reinterpret_cast<LPARAM>(&Shown));
  if (Shown.Font) DeleteObject(Shown.Font);
}

void ShowException(HWND Owner, const std::exception& Error) {
  ShowErrorBox(Owner, ApplicationTitle(), Widen(Error.what()) + L".");
}
