#include "expr/function_families.h"

#include "expr/function_dispatch.h"
#include "interp/errors.h"

namespace kor::expr {

namespace {
void trap() { kor::interp::no_op_trap(); }
}  // namespace

void register_trap_functions() {
  for (int id : {193, 194, 206, 207, 208, 209, 210, 211, 216, 217, 221, 233, 235, 236, 241, 244, 247, 250})
    set_function_body(id, trap);
}

void register_function_families() { register_trap_functions(); }

}  // namespace kor::expr
