// The body of TRANSFORM (function 54): a value shown through a PICTURE.
//
// TRANSFORM(value, picture) pops the picture, then the value; the value's
// text (numbers in the statement's output width, 17 when none) goes with the
// picture and the value's kind through the picture display, and the result
// is pushed in a string temporary.
#include <cstring>
#include <string>

#include "expr/function_dispatch.h"
#include "expr/picture.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"

namespace kor::expr {

void register_transform_function();

namespace {

using namespace kor::interp;

constexpr int kTransformId = 54;

// The settings of the running statement.
PictureSettings current_picture_settings() {
  PictureSettings s;
  s.set_decimals = set_value(kSetDecimals);
  s.trim_zeros = set_value(kSetTrimZeros) != 0;
  s.number_shape = NumberShape{g_interp.width, g_interp.decimals};
  s.date_format = DateFormat{set_value(kSetDateStyle), set_value(kSetCentury) != 0};
  return s;
}

void fn_transform() {
  const std::string picture = pop_string();
  const Value v = pop_raw();
  switch (v.kind) {
    case kEmptySlot:
    case kInteger:
    case kLogical:
    case kDate:
    case kNumeric: break;
    case kCharacter:
    case kMemo:
      if (!v.str) raise_error(kor::interp::kNoText);
      break;
    default:
      // The kinds that have no text, as when a value is popped as text.
      raise_variable_error(nullptr, nullptr, 23, kor::interp::kUnknownKind);
  }
  const std::string text = format_with_picture(v, picture, current_picture_settings());
  char* out = new_string_temp();
  const std::size_t n = text.size() < static_cast<std::size_t>(kMaxText) ? text.size() : kMaxText;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  push_string(out);
}

}  // namespace

void register_transform_function() {
  set_function_body(kTransformId, fn_transform);
}

}  // namespace kor::expr
