/*
 * Reads the local time from the system clock unless the environment gives a usable fixed moment,
 * and takes ticks from a separate steady clock, which setting the system time does not disturb.
 */
#include "win/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "win/environment.h"

namespace kor::win {

std::optional<LocalDateTime> parse_fixed_moment(std::string_view text) {
  const std::string s(text);
  LocalDateTime t;
  if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second) !=
      6)
    return std::nullopt;
  return t;
}

LocalDateTime local_date_time() {
  if (auto fixed = environment_variable("KOR_FIXED_TIME"))
    if (auto t = parse_fixed_moment(*fixed)) return *t;
  // One reading supplies both seconds and hundredths, so they cannot straddle a second.
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  std::time_t now = ts.tv_sec;
  std::tm local{};
  localtime_r(&now, &local);
  LocalDateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second shows as :59
  // A hundredth is 10,000,000 ns: 987,654,321 ns gives 98.
  t.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return t;
}

uint32_t tick_count() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // The cast keeps the low 32 bits.
  return static_cast<uint32_t>(ms.count());
}

}  // namespace kor::win
