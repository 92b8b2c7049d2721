#include "Win32Controls.h"

std::optional<TControlId> IdOf(TFormControl Control) {
  for (const TControlSpec& Spec : kControls)
    if (Spec.Control == Control) return Spec.Id;
  return std::nullopt;
}
