// The built-in functions about indexes: DESCEND, INDEXEXT, INDEXKEY,
// INDEXORD and NDX.  The indexes asked about are those of the target work
// area, as the work areas hand them out through target_indexes().
#include <cstring>
#include <string>

#include "db/area_indexes.h"
#include "expr/function_dispatch.h"
#include "interp/value_stack.h"

namespace kor::db {

namespace {

using namespace kor::interp;

TargetIndexesHook g_target_hook = nullptr;

void push_text(const std::string& s) {
  char* out = new_string_temp();
  size_t n = std::min(s.size(), size_t(kMaxText));
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  push_string(out);
}

// DESCEND(text): every byte complemented, so that keys sort the other way.
void fn_descend() {
  const char* s = pop_string();
  char* out = new_string_temp();
  size_t n = std::min(std::strlen(s), size_t(kMaxText));
  for (size_t i = 0; i < n; ++i) out[i] = char(~static_cast<unsigned char>(s[i]));
  out[n] = '\0';
  push_string(out);
}

void fn_indexext() {
  push_string("NDX");
}

// INDEXKEY(n): the key text of order n, 0 the master; "" when none.
void fn_indexkey() {
  int n = pop_integer();
  AreaIndexes* a = target_indexes();
  push_text(a ? a->key_text(n) : std::string());
}

void fn_indexord() {
  AreaIndexes* a = target_indexes();
  push_integer(int16_t(a ? a->master_order() : 0));
}

// NDX(n): the file name of the n-th index of the list; "" when none.
void fn_ndx() {
  int n = pop_integer();
  AreaIndexes* a = target_indexes();
  push_text(a ? a->file_name(n) : std::string());
}

}  // namespace

void set_target_indexes_hook(TargetIndexesHook hook) {
  g_target_hook = hook;
}

AreaIndexes* target_indexes() {
  return g_target_hook ? g_target_hook() : nullptr;
}

void register_index_functions() {
  kor::expr::set_function_body(212, fn_descend);
  kor::expr::set_function_body(218, fn_indexext);
  kor::expr::set_function_body(219, fn_indexkey);
  kor::expr::set_function_body(220, fn_indexord);
  kor::expr::set_function_body(40, fn_ndx);
}

}  // namespace kor::db
