// The clock: the local date and time, as the DOS date and time services
// give them (with hundredths of a second), and a tick count in milliseconds.
//
// For repeatable runs the environment variable KOR_FIXED_TIME may hold a
// fixed moment, "YYYY-MM-DD HH:MM:SS"; the date and time are then that
// moment (hundredths 0) whenever they are read.  The tick count always runs.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace kor::win {

struct LocalDateTime {
  int year = 0, month = 0, day = 0;  // month and day from 1
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The local date and time now, or the fixed moment.
LocalDateTime local_date_time();
// The fixed moment of a KOR_FIXED_TIME text: six numbers in the form above
// (their ranges are not checked here); nothing for any other text.
std::optional<LocalDateTime> parse_fixed_moment(std::string_view text);
// Milliseconds of a monotonic clock from an arbitrary start, wrapping at
// 2^32 as the Windows tick count does.
uint32_t tick_count();

}  // namespace kor::win
