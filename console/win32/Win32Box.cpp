#include "Win32Box.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ErrorBoxSize.h"
#include "ExecutableStem.h"
#include "Translate.h"
#include "WindowsText.h"

namespace {

// Room the frame, the icon, the margins and the buttons take around the text.
constexpr int kAround = 160;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
// The edit control's own rounding, so that a line measured to fit is not wrapped.
constexpr int kTextSlack = 6;
constexpr int kTextId = 0xFFFF;  // the text's identifier in the system's message box

// Marks a box that OpenBox opened, for IsBoxMessage.
constexpr const wchar_t* kOpenBoxProperty = L"KesmarOpenBox";

struct TBoxText {
  TBoxKind Kind;
  std::wstring Title;
  std::wstring Text;
  std::function<void(int)> Answered{};  // set for a box without a loop of its own
  HFONT Font = nullptr;                 // the message font, made for the box and deleted after it
};

struct TBoxLook {
  const wchar_t* Icon;
  UINT Sound;
  std::vector<int> Buttons;  // left to right
  int Default;               // also the answer of Esc and the close box
};

TBoxLook LookOf(TBoxKind Kind) {
  switch (Kind) {
    case TBoxKind::Information: return {IDI_INFORMATION, MB_ICONINFORMATION, {IDOK}, IDOK};
    // Closing by mistake costs the command: No unless the operator says Yes.
    case TBoxKind::Question: return {IDI_QUESTION, MB_ICONQUESTION, {IDYES, IDNO}, IDNO};
    case TBoxKind::Error: break;
  }
  return {IDI_ERROR, MB_ICONERROR, {IDOK}, IDOK};
}

std::wstring CaptionOf(int Button) {
  switch (Button) {
    case IDYES: return Widen(Tr("Yes"));
    case IDNO: return Widen(Tr("No"));
    default: return L"OK";
  }
}

// An empty dialog: its controls are made and placed once its font and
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
// over its owner, moved in so that every edge (and its buttons) is on the
// free area.
void Arrange(HWND Box, TBoxText& Shown) {
  const HWND Owner = GetWindow(Box, GW_OWNER);
  const RECT Work = WorkArea(Owner ? Owner : Box);
  const int WorkWidth = Work.right - Work.left;
  const int WorkHeight = Work.bottom - Work.top;
  const NONCLIENTMETRICSW Metrics = SystemMetrics();
  const TBoxLook Look = LookOf(Shown.Kind);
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
  SendMessageW(Icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, Look.Icon)), 0);
  const HWND TextControl =
      MakeControl(Box, L"EDIT", EditText, ES_MULTILINE | ES_READONLY | (Scrolls ? WS_VSCROLL : 0), kTextId, Shown.Font);
  SendMessageW(TextControl, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  std::vector<HWND> Buttons;
  for (const int Button : Look.Buttons)
    Buttons.push_back(MakeControl(Box, L"BUTTON", CaptionOf(Button),
                                  (Button == Look.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, Button,
                                  Shown.Font));
  const int ButtonsWidth = static_cast<int>(Buttons.size()) * (kButtonWidth + kMargin) - kMargin;

  // The title is read whole, also over a short text.
  const HFONT TitleFont = CreateFontIndirectW(&Metrics.lfCaptionFont);
  const int TitleWidth = MeasuredText(TitleFont, Shown.Title).cx + kTitleBarRoom;
  DeleteObject(TitleFont);
  const DWORD Style = static_cast<DWORD>(GetWindowLongPtrW(Box, GWL_STYLE));
  const DWORD ExStyle = static_cast<DWORD>(GetWindowLongPtrW(Box, GWL_EXSTYLE));
  RECT Frame{0, 0, kMargin + std::max(IconSize + kMargin + TextWidth, ButtonsWidth) + kMargin,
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
  int ButtonLeft = (Client.right - ButtonsWidth) / 2;
  for (const HWND Button : Buttons) {
    MoveWindow(Button, ButtonLeft, Client.bottom - kMargin - kButtonHeight, kButtonWidth, kButtonHeight, FALSE);
    ButtonLeft += kButtonWidth + kMargin;
  }
  SetFocus(GetDlgItem(Box, Look.Default));
}

INT_PTR CALLBACK BoxProcedure(HWND Box, UINT Message, WPARAM W, LPARAM L) {
  switch (Message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(Box, DWLP_USER, L);
      Arrange(Box, *reinterpret_cast<TBoxText*>(L));
      return FALSE;  // the focus is on the default button
    case WM_COMMAND: {
      auto& Shown = *reinterpret_cast<TBoxText*>(GetWindowLongPtrW(Box, DWLP_USER));
      const TBoxLook Look = LookOf(Shown.Kind);
      int Answer = LOWORD(W);
      if (Answer == IDCANCEL) Answer = Look.Default;
      if (std::find(Look.Buttons.begin(), Look.Buttons.end(), Answer) == Look.Buttons.end()) return TRUE;
      if (!Shown.Answered) {
        EndDialog(Box, Answer);
        return TRUE;
      }
      // The owner takes input again before the box goes, so that it is
      // activated in its place.
      EnableWindow(GetWindow(Box, GW_OWNER), TRUE);
      const std::function<void(int)> Answered = std::move(Shown.Answered);
      DestroyWindow(Box);
      Answered(Answer);
      return TRUE;
    }
    case WM_NCDESTROY:
      // A box without a loop of its own owns its text.
      if (GetPropW(Box, kOpenBoxProperty) != nullptr) {
        RemovePropW(Box, kOpenBoxProperty);
        auto* Shown = reinterpret_cast<TBoxText*>(GetWindowLongPtrW(Box, DWLP_USER));
        if (Shown->Font) DeleteObject(Shown->Font);
        delete Shown;
      }
      return FALSE;
    default: return FALSE;
  }
}

TEmptyDialog BoxTemplate() {
  TEmptyDialog Dialog;
  Dialog.Template.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  Dialog.Template.dwExtendedStyle = WS_EX_DLGMODALFRAME;
  return Dialog;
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

int ShowBox(HWND Owner, TBoxKind Kind, const std::wstring& Title, const std::wstring& Text) {
  const TEmptyDialog Dialog = BoxTemplate();
  TBoxText Shown{Kind, Title, Text};
  // The box gives its owner input back when it ends; an owner that another
  // box holds stays held.
  const bool OwnerHeld = Owner != nullptr && !IsWindowEnabled(Owner);
  MessageBeep(LookOf(Kind).Sound);
  const INT_PTR Answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &Dialog.Template, Owner, BoxProcedure,
                                                 reinterpret_cast<LPARAM>(&Shown));
  if (OwnerHeld) EnableWindow(Owner, FALSE);
  if (Shown.Font) DeleteObject(Shown.Font);
  return static_cast<int>(Answer);
}

HWND OpenBox(HWND Owner, TBoxKind Kind, const std::wstring& Title, const std::wstring& Text,
             std::function<void(int)> Answered) {
  const TEmptyDialog Dialog = BoxTemplate();
  auto* Shown = new TBoxText{Kind, Title, Text, std::move(Answered)};
  MessageBeep(LookOf(Kind).Sound);
  const HWND Box = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &Dialog.Template, Owner, BoxProcedure,
                                              reinterpret_cast<LPARAM>(Shown));
  if (Box == nullptr) {
    delete Shown;
    return nullptr;
  }
  SetPropW(Box, kOpenBoxProperty, reinterpret_cast<HANDLE>(1));
  EnableWindow(Owner, FALSE);
  ShowWindow(Box, SW_SHOW);
  return Box;
}

bool IsBoxMessage(MSG& Message) {
  if (Message.hwnd == nullptr) return false;
  const HWND Box = GetAncestor(Message.hwnd, GA_ROOT);
  return Box != nullptr && GetPropW(Box, kOpenBoxProperty) != nullptr && IsDialogMessageW(Box, &Message);
}

void ShowException(HWND Owner, const std::exception& Error) {
  ShowBox(Owner, TBoxKind::Error, ApplicationTitle(), Widen(Error.what()) + L".");
}
