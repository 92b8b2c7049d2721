#pragma once
// The window's controls as the operator sees them: kind, caption, position
// and size in pixels of the 426 x 487 client area at 96 dpi, listed in tab
// order (Win32 takes the tab order from the order of creation; labels take
// no focus and come last).
#include <windows.h>

#include <array>
#include <optional>

#include "FormState.h"

// Child window identifiers; the window's test finds each control by it.
enum TControlId : int {
  IdButtonComPort = 100,
  IdEditComPort,
  IdMemoMessages,
  IdButtonStatus,
  IdButtonExit,
  IdButtonLowerTest,
  IdButtonReadPort,
  IdButtonUpperTest,
  IdButtonLowerDispense,
  IdButtonUpperDispense,
  IdButtonUpperLower,
  IdButtonPurge,
  IdEditLower,
  IdEditUpper,
  IdLabel1,
  IdLabel3,
  IdLabel2,
  IdLabel4,
  IdLabel5,
  IdStatusLine,
  IdMenuMail,
  IdMenuAboutDeveloper1,
  IdMenuOpenJournalFolder,
  IdMenuSaveLogAs,
};

enum class TControlKind { Button, Edit, CountEdit, Memo, Label };

struct TControlLayout {
  TControlId Id;
  TControlKind Kind;
  const wchar_t* Caption;
  int Left, Top, Width, Height;
  std::optional<TFormControl> Control;  // none for the labels
};

inline constexpr int kClientWidth = 426;
inline constexpr int kClientHeight = 487;
// The DPI the sizes above are designed for, and the controls' font's
// height in pixels there.
inline constexpr UINT kDesignDpi = 96;
inline constexpr int kFontHeight = 11;

inline const std::array<TControlLayout, 19> kControls{{
    {IdButtonComPort, TControlKind::Button, L"Init", 343, 35, 75, 25, TFormControl::ButtonComPort},
    {IdEditComPort, TControlKind::Edit, L"2", 395, 8, 23, 21, TFormControl::EditComPort},
    {IdMemoMessages, TControlKind::Memo, L"", 8, 8, 329, 473, TFormControl::MemoMessages},
    {IdButtonStatus, TControlKind::Button, L"Status", 343, 200, 75, 25, TFormControl::ButtonStatus},
    {IdButtonExit, TControlKind::Button, L"Exit", 343, 122, 75, 25, TFormControl::ButtonExit},
    {IdButtonLowerTest, TControlKind::Button, L"LowerTest", 343, 264, 75, 25, TFormControl::ButtonLowerTest},
    {IdButtonReadPort, TControlKind::Button, L"ReadPort", 343, 66, 75, 25, TFormControl::ButtonReadPort},
    {IdButtonUpperTest, TControlKind::Button, L"UpperTest", 343, 233, 75, 25, TFormControl::ButtonUpperTest},
    {IdButtonLowerDispense, TControlKind::Button, L"LowerDisp", 343, 392, 75, 25, TFormControl::ButtonLowerDispense},
    {IdButtonUpperDispense, TControlKind::Button, L"UpperDisp", 343, 360, 75, 25, TFormControl::ButtonUpperDispense},
    {IdButtonUpperLower, TControlKind::Button, L"UpperLower", 342, 423, 75, 25, TFormControl::ButtonUpperLower},
    {IdButtonPurge, TControlKind::Button, L"Purge", 343, 456, 75, 25, TFormControl::ButtonPurge},
    {IdEditLower, TControlKind::CountEdit, L"0", 385, 333, 33, 21, TFormControl::EditLower},
    {IdEditUpper, TControlKind::CountEdit, L"0", 343, 333, 33, 21, TFormControl::EditUpper},
    {IdLabel1, TControlKind::Label, L"ComPort", 348, 11, 41, 13, std::nullopt},
    {IdLabel3, TControlKind::Label, L"Upper", 348, 302, 29, 13, std::nullopt},
    {IdLabel2, TControlKind::Label, L"Lower", 383, 302, 29, 13, std::nullopt},
    {IdLabel4, TControlKind::Label, L"0-60", 350, 317, 22, 13, std::nullopt},
    {IdLabel5, TControlKind::Label, L"0-60", 390, 317, 22, 13, std::nullopt},
}};

// The control that stands for Control; nullopt for the menu.
std::optional<TControlId> IdOf(TFormControl Control);

// Pixels designed at 96 dpi, at Dpi: the client area keeps its proportions.
inline int ScaledToDpi(int Pixels, UINT Dpi) {
  return MulDiv(Pixels, static_cast<int>(Dpi), static_cast<int>(kDesignDpi));
}
// Layout's rectangle in the client area at Dpi.
RECT ScaledToDpi(const TControlLayout& Layout, UINT Dpi);
