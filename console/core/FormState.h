#pragma once
// The window's two states and which controls each enables. Labels take no
// part: they are never disabled.
#include <array>

enum class TFormControl {
  ButtonComPort,
  EditComPort,
  MemoMessages,
  ButtonReadPort,
  ButtonExit,
  ButtonStatus,
  ButtonUpperTest,
  ButtonLowerTest,
  EditUpper,
  EditLower,
  ButtonUpperDispense,
  ButtonLowerDispense,
  ButtonUpperLower,
  ButtonPurge,
  Menu,  // the "Инфо" menu
};

inline constexpr std::array kFormControls{
    TFormControl::ButtonComPort,    TFormControl::EditComPort,         TFormControl::MemoMessages,
    TFormControl::ButtonReadPort,   TFormControl::ButtonExit,          TFormControl::ButtonStatus,
    TFormControl::ButtonUpperTest,  TFormControl::ButtonLowerTest,     TFormControl::EditUpper,
    TFormControl::EditLower,        TFormControl::ButtonUpperDispense, TFormControl::ButtonLowerDispense,
    TFormControl::ButtonUpperLower, TFormControl::ButtonPurge,         TFormControl::Menu,
};

enum class TFormState {
  PortClosed,  // at start, and after a failed "Init"
  PortOpen,    // after a successful "Init", until the program ends
};

bool EnabledIn(TFormState State, TFormControl Control);

// What a successful "Init" changes, in the order it changes it: the port
// field and "Init" off, then the nine other buttons on.
struct TEnabledChange {
  TFormControl Control;
  bool Enabled;
  bool operator==(const TEnabledChange&) const = default;
};
inline constexpr std::array<TEnabledChange, 11> kEnterPortOpen{{
    {TFormControl::EditComPort, false},
    {TFormControl::ButtonComPort, false},
    {TFormControl::ButtonExit, true},
    {TFormControl::ButtonLowerDispense, true},
    {TFormControl::ButtonLowerTest, true},
    {TFormControl::ButtonStatus, true},
    {TFormControl::ButtonUpperDispense, true},
    {TFormControl::ButtonUpperTest, true},
    {TFormControl::ButtonReadPort, true},
    {TFormControl::ButtonUpperLower, true},
    {TFormControl::ButtonPurge, true},
}};
