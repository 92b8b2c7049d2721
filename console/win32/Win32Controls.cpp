#include "Win32Controls.h"

std::optional<TControlId> IdOf(TFormControl Control) {
  for (const TControlLayout& Layout : kControls)
    if (Layout.Control == Control) return Layout.Id;
  return std::nullopt;
}

RECT ScaledToDpi(const TControlLayout& Layout, UINT Dpi) {
  // The edges, not the sizes, so that neighbours stay as far apart as designed.
  return {ScaledToDpi(Layout.Left, Dpi), ScaledToDpi(Layout.Top, Dpi), ScaledToDpi(Layout.Left + Layout.Width, Dpi),
          ScaledToDpi(Layout.Top + Layout.Height, Dpi)};
}
