/*
 * Compiles the key and FOR texts of an index into an object that yields a key and a condition for
 * the table's current values. A key text that is a plain field list gets an object that copies
 * field bytes, and other keys are compiled to a block that the interpreter evaluates. A FOR
 * condition goes through the interpreter in both cases. The run hook wraps each evaluation, so
 * that the block reads its fields from the right work area.
 */
#include "db/index_expressions.h"

#include <memory>
#include <vector>

#include "expr/macro_compiler.h"
#include "interp/interpreter.h"

namespace kor::db {

namespace {

using namespace kor::interp;

class MacroExpressions : public IndexExpressions {
 public:
  AreaRunHook run;
  kor::expr::MacroCode key_code;
  kor::expr::MacroCode for_code;
  bool has_for = false;

  Value evaluate(TableFile& table, const kor::expr::MacroCode& code) {
    Value result;
    auto body = [&] {
      // The result is copied inside the body, while the hook still has the table's area in place.
      const Value* v = evaluate_expression(code.block(), true);
      if (v) result = *v;
    };
    if (run)
      run(table, body);
    else
      body();
    return result;
  }
  int key(TableFile& table, IndexKeyValue& out) override {
    Value v = evaluate(table, key_code);
    // Must come before key_of_value(), which would turn a logical value into a number instead of
    // the text "Y" or "N".
    if (v.kind == kLogical) {
      out = IndexKeyValue::of_text(v.i ? "Y" : "N");
      return 0;
    }
    return key_of_value(v, out) ? kErrBadKey : 0;
  }
  int condition(TableFile& table, bool& out) override {
    // Without a FOR text the condition holds for every record and nothing is evaluated.
    if (!has_for) {
      out = true;
      return 0;
    }
    Value v = evaluate(table, for_code);
    if (v.kind != kLogical) return kErrBadForCondition;
    out = v.i != 0;
    return 0;
  }
};

// A key that is one field, or character fields joined by "+": made by
// copying the field bytes one after the other, without the interpreter.
class FieldListKey : public MacroExpressions {
 public:
  // Field numbers in key order, never empty; a field named twice stands here twice and is copied
  // twice.
  std::vector<int> fields;
  int key(TableFile& table, IndexKeyValue& out) override {
    if (fields.size() == 1) {
      const int f = fields[0];
      switch (table.fields()[size_t(f)].type) {
        case 'N':
        case 'F': out = IndexKeyValue::of_number(table.numeric_value(f)); return 0;
        case 'D': out = IndexKeyValue::of_number(double(table.date_value(f))); return 0;
        case 'L': out = IndexKeyValue::of_text(table.logical_value(f) ? "Y" : "N"); return 0;
        default: break;
      }
    }
    out.numeric = false;
    // The caller's key may still hold an earlier text, and the loop only appends.
    out.text.clear();
    for (int f : fields) out.text += table.field_bytes(f);
    return 0;
  }
};

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The fields of a key text that is a field list, else empty.
std::vector<int> field_list_of(std::string_view text, const TableFile& table) {
  std::vector<int> fields;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && is_name_char(text[i])) ++i;
    // No name where one is due: an empty text, a leading or trailing "+" as in "A+", or a
    // character such as "(". The empty list sends the key to the expression compiler.
    if (i == start) return {};
    int f = table.find_field(text.substr(start, i - start));
    if (f < 0) return {};
    fields.push_back(f);
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) break;
    if (text[i] != '+') return {};
    ++i;
  }
  // Joining bytes matches "+" only for character fields. With two numeric fields holding 2 and 3,
  // copying would give their digits side by side, not a sum.
  if (fields.size() > 1)
    for (int f : fields)
      if (table.fields()[size_t(f)].type != 'C') return {};
  if (fields.size() == 1) {
    char type = table.fields()[size_t(fields[0])].type;
    if (type == 'M' || type == 'P') return {};
  }
  return fields;
}

}  // namespace

// Differs from the keys made above in one case: a logical value becomes the number of its flag. A
// null string counts as empty text.
int key_of_value(const Value& v, IndexKeyValue& out) {
  switch (v.kind) {
    case kCharacter:
    case kMemo: out = IndexKeyValue::of_text(v.str ? v.str : ""); return 0;
    case kNumeric: out = IndexKeyValue::of_number(v.num); return 0;
    case kInteger: out = IndexKeyValue::of_number(double(v.i)); return 0;
    case kDate: out = IndexKeyValue::of_number(double(v.date)); return 0;
    case kLogical: out = IndexKeyValue::of_number(double(v.i)); return 0;
    default: return kErrBadSeekValue;
  }
}

IndexCompiler macro_index_compiler(AreaRunHook run) {
  return [run](std::string_view key_text, std::string_view for_text, TableFile& table,
               std::unique_ptr<IndexExpressions>& out) -> int {
    if (key_text.empty() || key_text.size() > size_t(kNdxMaxKeyText)) return kErrBadKey;
    std::unique_ptr<MacroExpressions> e;
    kor::expr::KeyCompileOptions options;
    // Holds the table by reference, which is enough because the options are used only during this
    // call, not kept in the result.
    options.is_field = [&table](const char* upper_name) { return table.find_field(upper_name) >= 0; };
    if (std::vector<int> fields = field_list_of(key_text, table); !fields.empty()) {
      auto direct = std::make_unique<FieldListKey>();
      direct->fields = std::move(fields);
      e = std::move(direct);
    } else {
      e = std::make_unique<MacroExpressions>();
      // Only this branch fills key_code; the field list object overrides key() and never evaluates
      // it.
      kor::expr::compile_expression_text(key_text, e->key_code, options);
    }
    e->run = run;
    if (!for_text.empty()) {
      kor::expr::compile_expression_text(for_text, e->for_code, options);
      e->has_for = true;
    }
    // Handed over last, so an early return for a bad key length leaves the caller's pointer
    // untouched.
    out = std::move(e);
    return 0;
  };
}

}  // namespace kor::db
