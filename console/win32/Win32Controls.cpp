#include "Win32Controls.h"

std::optional<TControlId> IdOf(TFormControl Control) {
  for (const TControlLayout& Layout : kControls)
    if (Layout.Control == Control) return Layout.Id;
  return std::nullopt;
}
