// Feeds arbitrary pictures, values and keys to the picture engine and the
// field editor: a picture or template of any shape gives some text, never a
// crash, and the editor keeps its buffer as long as the field.
//
// Input: byte 0 the value kind (mod 5: Character, Numeric, Integer, Logical,
// Date), byte 1 the variable's width, byte 2 its decimals, byte 3 the date
// style and century switch; then the picture up to a NUL, the value text up
// to a NUL, and the keys (one byte each; bytes from 0xF0 up stand for the
// keys without a character).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "expr/number_format.h"
#include "expr/picture.h"
#include "interp/value.h"
#include "ui/field_editor.h"
#include "win/input_queue.h"

using namespace kor::interp;
using namespace kor::expr;
using namespace kor::ui;

namespace {

int key_of(uint8_t b) {
  namespace key = kor::win::key;
  static constexpr int special[] = {key::kLeft, key::kRight,    key::kDel,       key::kIns,
                                    key::kHome, key::kEnd,      key::kUp,        key::kDown,
                                    key::kPgDn, key::kCtrlLeft, key::kCtrlRight, key::kF1 + 5,
                                    549,        key::kShiftTab, key::kCtrlEnd,   key::kEsc};
  return b >= 0xF0 ? special[b - 0xF0] : b;
}

std::string take_text(const uint8_t*& p, const uint8_t* end) {
  std::string s;
  while (p < end && *p) s += static_cast<char>(*p++);
  if (p < end) ++p;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static constexpr int kinds[] = {kCharacter, kNumeric, kInteger, kLogical, kDate};
  GetVariable var{kinds[data[0] % 5], data[1], data[2] % 20};
  PictureSettings settings;
  settings.date_format = {data[3] % 16, (data[3] & 0x80) != 0};
  const uint8_t* p = data + 4;
  const uint8_t* end = data + size;
  const std::string picture = take_text(p, end);
  const std::string text = take_text(p, end);

  Value v;
  v.kind = static_cast<uint16_t>(var.kind);
  switch (var.kind) {
    case kCharacter: v.str = text.c_str(); break;
    case kNumeric: v.num = kor::expr::parse_number(text); break;
    case kInteger: v.i = static_cast<int16_t>(std::atoi(text.c_str())); break;
    case kLogical: v.i = !text.empty() && (text[0] & 1); break;
    case kDate: v.date = std::atoi(text.c_str()); break;
  }
  (void)format_with_picture(v, picture, settings);
  (void)numeric_display(picture.empty() ? 'N' : picture[0], picture, kor::expr::parse_number(text));

  const PreparedGet get = prepare_get(v, var, picture, settings);
  bool insert = true;
  FieldEditor editor(var, get.layout, get.buffer, insert, (data[3] & 0x40) != 0);
  for (; p < end && !editor.ended(); ++p) {
    editor.key(key_of(*p));
    if (editor.buffer().size() != get.buffer.size()) abort();
    if (editor.cursor() < 0 || editor.cursor() > static_cast<int>(get.buffer.size())) abort();
  }
  const std::string shown = finish_buffer(var, get.layout, editor.buffer());
  const FieldValue value = field_value(var, get.layout, shown, settings.date_format);
  (void)field_differs(value, v);
  return 0;
}
