/*
 * Routes a function id to its body through one table. reset_function_table has to run before
 * bodies are installed, because it overwrites every slot.
 */
#include "expr/function_dispatch.h"

#include <string>
#include <utility>

#include "expr/function_signatures.h"
#include "interp/errors.h"

namespace kor::expr {

namespace {

FunctionBody g_bodies[kFunctionCount];

template <int Id>
void not_available() {
  kor::interp::set_detail_line(std::string("Function not available: ") + function_name(Id));
  kor::interp::raise_error(kor::interp::kNotAvailable);
}

// Makes one not_available instance per id, since a plain function pointer cannot carry the id its
// message needs.
template <int... Ids>
void fill(std::integer_sequence<int, Ids...>) {
  const FunctionBody bodies[] = {&not_available<Ids>...};
  for (int id = 0; id < kFunctionCount; ++id) g_bodies[id] = bodies[id];
}

}  // namespace

void call_function(uint16_t id) {
  // The id is unsigned, so this one comparison limits it to 0 to 297.
  if (id >= kFunctionCount) kor::interp::raise_error(kor::interp::kCorruptCode);
  g_bodies[id]();
}

FunctionBody g_center_in_window = nullptr;

void set_function_body(int id, FunctionBody body) {
  g_bodies[id] = body;
}

void reset_function_table() {
  fill(std::make_integer_sequence<int, kFunctionCount>{});
}

}  // namespace kor::expr
