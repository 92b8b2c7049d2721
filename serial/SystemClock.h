#pragma once
#include "Clock.h"

// The machine's local wall clock, in days since 1899-12-30, to the millisecond.
class TSystemClock final : public TClock {
 public:
  double Now() override;
};
