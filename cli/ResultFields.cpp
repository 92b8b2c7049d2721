#include "ResultFields.h"

bool FiguresMeaningless(const std::vector<TResultField>& Fields) {
  for (const TResultField& Field : Fields) {
    const bool Count =
        Field.Name.ends_with("withdraw") || Field.Name.ends_with("dispensed") || Field.Name.ends_with("rejected");
    if (Count && (Field.Value < 0 || Field.Value > 99)) return true;
  }
  return false;
}

long SumOf(const std::vector<TResultField>& Fields, const std::string& Suffix) {
  long Sum = 0;
  for (const TResultField& Field : Fields)
    if (Field.Name.ends_with(Suffix)) Sum += Field.Value;
  return Sum;
}
