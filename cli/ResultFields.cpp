/*
 * Checks and sums figures by role; a field whose name has no role is passed over in both.
 */
#include "ResultFields.h"

bool FiguresMeaningless(const std::vector<TResultField>& Fields) {
  for (const TResultField& Field : Fields) {
    const std::optional<TFigureRole> Role = FigureRole(Field.Name);
    // Sensor figures are no note counts, so the 0 to 99 range does not bind them.
    const bool Count = Role && *Role != TFigureRole::Sensor;
    if (Count && (Field.Value < 0 || Field.Value > 99)) return true;
  }
  return false;
}

long SumOf(const std::vector<TResultField>& Fields, TFigureRole Role) {
  long Sum = 0;
  for (const TResultField& Field : Fields)
    if (FigureRole(Field.Name) == Role) Sum += Field.Value;
  return Sum;
}
