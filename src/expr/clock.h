// The clock that DATE, TIME, SECONDS and RANDOM read: the platform's local
// date and time (or its fixed moment, see win/clock.h) as a day number and a
// time of day.
#pragma once

#include "expr/date_math.h"

namespace kor::expr {

struct ClockReading {
  DayNumber date = null_date;
  TimeOfDay time;
};

ClockReading clock_now();

}  // namespace kor::expr
