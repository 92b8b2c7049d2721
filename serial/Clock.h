#pragma once
// The local date and time as the driver's reply deadline reads it: days (and
// fractions of a day) on the local wall clock, to the millisecond.
class TClock {
 public:
  virtual ~TClock() = default;
  virtual double Now() = 0;
};
