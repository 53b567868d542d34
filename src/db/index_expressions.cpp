#include "db/index_expressions.h"

#include <memory>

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
    if (v.kind == kLogical) {
      out = IndexKeyValue::of_text(v.i ? "Y" : "N");
      return 0;
    }
    return key_of_value(v, out) ? kErrBadKey : 0;
  }
  int condition(TableFile& table, bool& out) override {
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

}  // namespace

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
    auto e = std::make_unique<MacroExpressions>();
    e->run = run;
    kor::expr::KeyCompileOptions options;
    options.is_field = [&table](const char* upper_name) { return table.find_field(upper_name) >= 0; };
    kor::expr::compile_expression_text(key_text, e->key_code, options);
    if (!for_text.empty()) {
      kor::expr::compile_expression_text(for_text, e->for_code, options);
      e->has_for = true;
    }
    out = std::move(e);
    return 0;
  };
}

}  // namespace kor::db
