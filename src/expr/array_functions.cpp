// Bodies of the functions on whole arrays: search (ASCAN), fill (AFILL),
// copy (ACOPY), directory listing into an array (ADIR) and joining the texts
// of an array (AGETSTR).
//
// An array argument is a reference (@name) to the variable exactly as named:
// a pointer variable is not followed, and anything that is not an Array is
// error 132.  Positions in arguments and results count from 1.  Optional
// arguments are popped first, after the argument count, then the value,
// then the array.
#include <cstring>
#include <string>

#include "expr/function_dispatch.h"
#include "expr/function_signatures.h"
#include "expr/variable_arguments.h"
#include "interp/errors.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/dos_path.h"

namespace kor::expr {

void register_array_functions();

namespace {

using namespace kor::interp;

VariableRecord* pop_array() {
  VariableRecord* rec = pop_variable_reference(PointerVariables::Keep);
  if (rec->kind != kArray || !rec->elements) raise_error(kNotAnArray);
  return rec;
}

int rows_of(const VariableRecord& array) {
  return array.width;
}
bool two_dimensional(const VariableRecord& array) {
  return array.decimals != 0;
}

// The Character comparison of ASCAN: equal once trailing blanks are gone.
bool same_trimmed(const std::string& element, const char* value) {
  size_t a = element.size();
  while (a > 0 && element[a - 1] == ' ') --a;
  size_t b = std::strlen(value);
  while (b > 0 && value[b - 1] == ' ') --b;
  return a == b && std::memcmp(element.data(), value, a) == 0;
}

bool element_matches(const VariableRecord& e, const Value& v) {
  switch (e.kind) {
    case kInteger:
      if (v.kind == kInteger) return e.v.i == v.i;
      // Truncation toward zero; a value outside the 16-bit range matches nothing.
      if (v.kind == kNumeric) return v.num > -32769.0 && v.num < 32768.0 && static_cast<int>(v.num) == e.v.i;
      return false;
    case kLogical: return v.kind == kLogical && (e.v.i != 0) == (v.i != 0);
    case kDate: return v.kind == kDate && e.v.date == v.date;
    case kNumeric:
      if (v.kind == kNumeric) return e.v.num == v.num;
      if (v.kind == kInteger) return e.v.num == static_cast<double>(v.i);
      return false;
    case kCharacter: return v.kind == kCharacter && v.str && same_trimmed(e.text, v.str);
    default: return false;
  }
}

// ASCAN(array, value [, start [, count]])
void fn_ascan() {
  int n = pop_integer();
  for (int k = n; k > 4; --k) pop_raw();
  bool has_count = n >= 4, has_start = n >= 3;
  int count = has_count ? pop_integer() : 0;
  int start = has_start ? pop_integer() : 1;
  Value value = pop_raw();
  switch (value.kind) {
    case kInteger:
    case kLogical:
    case kDate:
    case kNumeric:
    case kCharacter: break;
    default: raise_error(kUnknownKind);
  }
  VariableRecord* array = pop_array();
  int rows = rows_of(*array);
  if (!has_count) count = rows - start + 1;
  if (start < 1 || start - 1 > rows || count > rows - (start - 1)) raise_error(kSubscriptOutOfRange);
  for (int k = 0; k < count; ++k) {
    if (element_matches(array->elements[start - 1 + k], value)) {
      push_integer(static_cast<int16_t>(start + k));
      return;
    }
  }
  push_integer(0);
}

// AFILL(array, value [, start [, count]]): one-dimensional arrays only.
void fn_afill() {
  int n = pop_integer();
  for (int k = n; k > 4; --k) pop_raw();
  bool has_count = n >= 4, has_start = n >= 3;
  int count = has_count ? pop_integer() : 0;
  int start = has_start ? pop_integer() : 1;
  Value value = pop_raw();
  switch (value.kind) {
    case kInteger: {
      double d = value.i;
      value.kind = kNumeric;
      value.num = d;
      break;
    }
    case kLogical:
    case kDate:
    case kNumeric:
    case kCharacter:
    case kExpression: break;
    default: raise_error(kUnknownKind);
  }
  VariableRecord* array = pop_array();
  if (two_dimensional(*array)) raise_error(kSubscriptOutOfRange);
  int rows = rows_of(*array);
  if (!has_count) count = rows - start + 1;
  if (start < 1 || start - 1 + count > rows) raise_error(kSubscriptOutOfRange);
  for (int k = 0; k < count; ++k) {
    VariableRecord& e = array->elements[start - 1 + k];
    assign_value(e, value);
    if (e.kind == kNumeric) e.decimals = static_cast<uint8_t>(set_value(kSetDecimals));
  }
  push_integer(static_cast<int16_t>(count));
}

// The target takes the source element's kind, width, decimals and value.
void copy_element(VariableRecord& to, const VariableRecord& from) {
  to.clear_value();
  to.kind = from.kind;
  to.width = from.width;
  to.decimals = from.decimals;
  to.v = from.v;
  to.text = from.text;
  to.block = from.block;
  to.memo = from.memo;
  to.flags |= kFlagChanged;
}

// ACOPY(source, target [, source start [, count [, target start]]])
void fn_acopy() {
  int n = pop_integer();
  for (int k = n; k > 5; --k) pop_raw();
  int target_start = n >= 5 ? pop_integer() : 1;
  bool has_count = n >= 4;
  int count = has_count ? pop_integer() : 0;
  int source_start = n >= 3 ? pop_integer() : 1;
  VariableRecord* target = pop_array();
  VariableRecord* source = pop_array();
  if (source == target) raise_error(kSameArray);
  int source_rows = rows_of(*source), target_rows = rows_of(*target);
  if (!has_count) count = source_rows - (source_start - 1);
  if (two_dimensional(*source) || two_dimensional(*target) || source_start < 1 || target_start < 1 ||
      source_start - 1 + count > source_rows || target_start - 1 + count > target_rows)
    raise_error(kSubscriptOutOfRange);
  for (int k = 0; k < count; ++k)
    copy_element(target->elements[target_start - 1 + k], source->elements[source_start - 1 + k]);
  push_integer(static_cast<int16_t>(count < 0 ? 0 : count));
}

// ADIR(pattern [, array]): the files with normal attributes that match;
// names without their path go into the array's elements.  The result is the
// number taken, plus one when a limit (255, or the array's rows) stopped the
// listing before a further name.
void fn_adir() {
  int n = pop_integer();
  for (int k = n; k > 2; --k) pop_raw();
  VariableRecord* array = n >= 2 ? pop_array() : nullptr;
  std::string pattern = pop_string();
  int limit = 255;
  if (array && rows_of(*array) < limit) limit = rows_of(*array);
  int taken = 0;
  bool more = false;
  for (const std::string& full : kor::win::find_matching(pattern)) {
    size_t slash = full.find_last_of("\\:");
    std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    if (name.empty() || name[0] == '.') continue;  // hidden on the host
    if (taken >= limit) {
      more = true;
      break;
    }
    if (array) {
      Value v;
      v.kind = kCharacter;
      v.str = name.c_str();
      assign_value(array->elements[taken], v);
    }
    ++taken;
  }
  push_integer(static_cast<int16_t>(taken + (more ? 1 : 0)));
}

// AGETSTR(array): the Character elements in storage order joined by ";",
// up to the first element that is not Character.
void fn_agetstr() {
  VariableRecord* array = pop_array();
  std::string joined;
  int rows = rows_of(*array);
  int total = array->element_count();
  for (int k = 0; k < rows && k < total; ++k) {
    const VariableRecord& e = array->elements[k];
    if (e.kind != kCharacter) break;
    if (k > 0) joined += ';';
    joined += e.text;
    if (joined.size() > static_cast<size_t>(kMaxText)) break;
  }
  if (joined.size() > static_cast<size_t>(kMaxText)) {
    joined.resize(kMaxText);
    joined.back() = ';';
  }
  char* out = new_string_temp();
  std::memcpy(out, joined.data(), joined.size());
  out[joined.size()] = '\0';
  push_string(out);
}

}  // namespace

void register_array_functions() {
  set_function_body(fn::kAscan, fn_ascan);
  set_function_body(fn::kAfill, fn_afill);
  set_function_body(fn::kAcopy, fn_acopy);
  set_function_body(fn::kAdir, fn_adir);
  set_function_body(fn::kAgetstr, fn_agetstr);
}

}  // namespace kor::expr
