/*
 * Fills the dispatch table by running the registration function of each family in turn. The table
 * must be reset beforehand, as a later reset would discard the bodies installed here.
 */
#include "expr/function_families.h"

#include "expr/function_dispatch.h"
#include "interp/errors.h"

namespace kor::expr {

namespace {
void trap() {
  kor::interp::no_op_trap();
}
}  // namespace

void register_trap_functions() {
  for (int id : {193, 194, 206, 207, 208, 209, 210, 211, 216, 217, 221, 233, 235, 236, 241, 244, 247, 250})
    set_function_body(id, trap);
}

// The bodies of each family, in their own files.
void register_string_functions();
void register_number_functions();
void register_date_functions();
void register_misc_functions();
void register_transform_function();
void register_array_functions();
void register_file_functions();
void register_system_functions();
void register_dll_functions();

void register_function_families() {
  // Traps go in first: set_function_body simply overwrites, so a family that registers one of the
  // same ids afterwards replaces the trap.
  register_trap_functions();
  register_string_functions();
  register_number_functions();
  register_date_functions();
  register_misc_functions();
  register_transform_function();
  register_array_functions();
  register_file_functions();
  register_system_functions();
  register_dll_functions();
}

}  // namespace kor::expr
