#include "interp/long_operation.h"

#include "interp/set_options.h"
#include "win/input_queue.h"
#include "win/message_queue.h"
#include "win/presenter.h"

namespace kor::interp {

std::function<void()> g_yield_to_messages;

void yield_step() {
  if (g_yield_to_messages && set_value(kSetYield) != 0) g_yield_to_messages();
}

bool listing_step() {
  yield_step();
  // A display is asked for what has arrived at most every 20 ms; the
  // script is looked at every time.
  static uint32_t last_fetch = 0;
  bool fetch = true;
  if (kor::win::presenter().has_display()) {
    const uint32_t now = kor::win::message_clock();
    fetch = now - last_fetch >= 20;
    if (fetch) last_fetch = now;
  }
  return kor::win::take_key_if_next(kor::win::key::kEsc, fetch);
}

}  // namespace kor::interp
