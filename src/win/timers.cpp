/*
 * Keeps the running timers in one vector, keyed by window and id, and works on wrapping 32-bit
 * millisecond ticks that the caller passes in. time_to_next_timer tells how long to wait, and
 * take_due_timer hands out one message and sets that timer's next time.
 */
#include "win/timers.h"

#include <vector>

namespace kor::win {

namespace {

struct Timer {
  Hwnd hwnd;
  unsigned id;
  unsigned period;
  uint32_t due;
};
std::vector<Timer> g_timers;

// Tick counts wrap; a due time counts as reached when it is at most half the
// range behind.
bool reached(uint32_t due, uint32_t now) {
  // For due 0xFFFFFFF0 and now 0x10 the difference is 0x20, so the timer counts as reached across
  // the wrap.
  return static_cast<int32_t>(now - due) >= 0;
}

}  // namespace

unsigned set_timer(Hwnd hwnd, unsigned id, unsigned milliseconds, uint32_t now) {
  if (milliseconds == 0) return 0;
  for (Timer& t : g_timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.period = milliseconds;
      t.due = now + milliseconds;
      return id;
    }
  }
  g_timers.push_back({hwnd, id, milliseconds, now + milliseconds});
  return id;
}

bool kill_timer(Hwnd hwnd, unsigned id) {
  for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
    if (it->hwnd == hwnd && it->id == id) {
      g_timers.erase(it);
      return true;
    }
  }
  return false;
}

void kill_window_timers(Hwnd hwnd) {
  std::erase_if(g_timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

std::optional<Msg> take_due_timer(uint32_t now) {
  Timer* first = nullptr;
  for (Timer& t : g_timers) {
    // Of several due timers the longest overdue goes first.
    if (reached(t.due, now) && (!first || static_cast<int32_t>(t.due - first->due) < 0)) first = &t;
  }
  if (!first) return std::nullopt;
  // Counted from now, not from the old due time: due 100, period 50, taken at 400 gives 450, and
  // the missed turns are dropped.
  first->due = now + first->period;
  Msg m;
  m.hwnd = first->hwnd;
  m.message = kWmTimer;
  m.wparam = first->id;
  m.time = now;
  return m;
}

std::optional<uint32_t> time_to_next_timer(uint32_t now) {
  std::optional<uint32_t> best;
  for (const Timer& t : g_timers) {
    const uint32_t wait = reached(t.due, now) ? 0 : t.due - now;
    if (!best || wait < *best) best = wait;
  }
  return best;
}

}  // namespace kor::win
