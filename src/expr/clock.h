// The clock that DATE, TIME, SECONDS and RANDOM read: local date and time,
// or a fixed moment given in the environment variable KOR_FIXED_TIME as
// "YYYY-MM-DD HH:MM:SS" (for repeatable runs).
#pragma once

#include "expr/date_math.h"

namespace kor::expr {

struct ClockReading {
  DayNumber date = null_date;
  TimeOfDay time;
};

ClockReading clock_now();

}  // namespace kor::expr
