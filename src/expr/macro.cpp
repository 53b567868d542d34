#include "expr/macro.h"

#include "interp/errors.h"

namespace kor::expr {

void run_macro(const char*) {
  kor::interp::set_detail_line("Function not available: & macro");
  kor::interp::raise_error(120);
}

}  // namespace kor::expr
