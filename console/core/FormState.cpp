/*
 * Decides from the state alone, with nothing stored: four controls work in both states, the port
 * field and its button before the port opens, the other nine after.
 */
#include "FormState.h"

bool EnabledIn(TFormState State, TFormControl Control) {
  switch (Control) {
    case TFormControl::MemoMessages:
    case TFormControl::EditUpper:
    case TFormControl::EditLower:
    case TFormControl::Menu: return true;
    case TFormControl::ButtonComPort:
    case TFormControl::EditComPort: return State == TFormState::PortClosed;
    case TFormControl::ButtonReadPort:
    case TFormControl::ButtonExit:
    case TFormControl::ButtonStatus:
    case TFormControl::ButtonUpperTest:
    case TFormControl::ButtonLowerTest:
    case TFormControl::ButtonUpperDispense:
    case TFormControl::ButtonLowerDispense:
    case TFormControl::ButtonUpperLower:
    case TFormControl::ButtonPurge: return State == TFormState::PortOpen;
  }
  // Reached only by a value outside the enumeration, as the switch names every control.
  return false;
}
