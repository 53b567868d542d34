// The lock and network functions.  Tables are opened without sharing
// restrictions; without host locks no byte ranges are locked, so every lock
// request succeeds at once.  With them RLOCK, LOCK and FLOCK place the
// locks of host_locks.h and tell whether they got them.  The network
// questions have empty answers.
#include "db/area_statements.h"
#include "db/host_locks.h"
#include "db/work_area.h"
#include "expr/function_dispatch.h"
#include "expr/function_ids.h"
#include "interp/interpreter.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace kor::db {

namespace {

using namespace kor::interp;

// Drops the optional arguments of a call (their count comes first).
void drop_optional_arguments() {
  const int count = pop_integer();
  if (count > 0) pop_values(count);
}

bool g_host_locks = false;

// RLOCK() and LOCK(): the current record of the target area.
void fn_record_lock() {
  if (!host_locks()) return push_logical(true);
  WorkArea* a = work_area(g_clauses.target_area);
  push_logical(a && a->lock_record());
}

void fn_file_lock() {
  if (!host_locks()) return push_logical(true);
  WorkArea* a = work_area(g_clauses.target_area);
  push_logical(a && a->lock_file());
}

void fn_relock() {
  drop_optional_arguments();
  push_logical(true);
}

void fn_slock() {
  pop_string();
  push_logical(true);
}

// NETERR(): false only while the target area's table holds locks.
void fn_neterr() {
  const WorkArea* a = work_area(g_clauses.target_area);
  push_logical(!a || !(a->lock_flags() & 1));
}

void fn_zero_count() {
  drop_optional_arguments();
  push_number(0);
}

void fn_no_name() {
  drop_optional_arguments();
  push_string("");
}

void fn_netname() {
  push_string("");
}

}  // namespace

bool host_locks() {
  return g_host_locks;
}

void set_host_locks(bool on) {
  g_host_locks = on;
}

void register_lock_functions() {
  using kor::expr::set_function_body;
  namespace fn = kor::expr::fn;
  set_function_body(fn::kRlock, fn_record_lock);  // also LOCK
  set_function_body(fn::kFlock, fn_file_lock);
  set_function_body(fn::kRelock, fn_relock);
  set_function_body(fn::kSlock, fn_slock);
  set_function_body(fn::kNeterr, fn_neterr);
  set_function_body(fn::kRetrycnt, fn_zero_count);
  set_function_body(fn::kWaitcnt, fn_zero_count);
  set_function_body(fn::kTimeout, fn_zero_count);
  set_function_body(fn::kStation, fn_no_name);
  set_function_body(fn::kUsername, fn_no_name);
  set_function_body(fn::kNetname, fn_netname);
}

}  // namespace kor::db
