#include "interp/long_operation.h"

#include "interp/set_options.h"
#include "win/input_queue.h"

namespace kor::interp {

std::function<void()> g_yield_to_messages;

void yield_step() {
  if (g_yield_to_messages && set_value(kSetYield) != 0) g_yield_to_messages();
}

bool listing_step() {
  yield_step();
  return kor::win::take_key_if_next(kor::win::key::kEsc);
}

}  // namespace kor::interp
