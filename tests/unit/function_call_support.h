// Calls built-in function bodies directly: pushes the arguments as the
// compiled code would (the argument count last for functions with optional
// arguments), runs the body through the dispatch table and takes its one
// result off the stack.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "expr/function_dispatch.h"
#include "host/config.h"
#include "host/run_state.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"

namespace kor::test {

struct DateArg {
  int32_t day;
};
struct CountArg {
  int n;
};
using FunctionArg = std::variant<const char*, int, double, bool, DateArg, CountArg>;

inline void push_argument(const FunctionArg& a) {
  using namespace kor::interp;
  if (auto s = std::get_if<const char*>(&a))
    push_string(*s);
  else if (auto i = std::get_if<int>(&a))
    push_integer(static_cast<int16_t>(*i));
  else if (auto d = std::get_if<double>(&a))
    push_number(*d);
  else if (auto b = std::get_if<bool>(&a))
    push_logical(*b);
  else if (auto t = std::get_if<DateArg>(&a))
    push_date(t->day);
  else
    push_integer(static_cast<int16_t>(std::get<CountArg>(a).n));
}

// Fixture: a filled function table and a fresh run state (default SET
// options, an empty stack).
class FunctionBodyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kor::host::install_tables(); }
  void SetUp() override { kor::host::reset_run_state(kor::host::ConfigSettings{}); }

  // Runs function id on the arguments; the body must leave exactly one value.
  static kor::interp::Value call(int id, const std::vector<FunctionArg>& args) {
    int depth = kor::interp::stack_depth();
    for (const FunctionArg& a : args) push_argument(a);
    kor::expr::call_function(static_cast<uint16_t>(id));
    EXPECT_EQ(kor::interp::stack_depth(), depth + 1) << "function " << id;
    return kor::interp::pop_raw();
  }
  static std::string text(int id, const std::vector<FunctionArg>& args) {
    kor::interp::Value v = call(id, args);
    EXPECT_EQ(v.kind, kor::interp::kCharacter) << "function " << id;
    return v.kind == kor::interp::kCharacter && v.str ? std::string(v.str) : std::string("<not text>");
  }
  static int integer(int id, const std::vector<FunctionArg>& args) {
    kor::interp::Value v = call(id, args);
    EXPECT_EQ(v.kind, kor::interp::kInteger) << "function " << id;
    return v.i;
  }
  static double number(int id, const std::vector<FunctionArg>& args) {
    kor::interp::Value v = call(id, args);
    EXPECT_EQ(v.kind, kor::interp::kNumeric) << "function " << id;
    return v.num;
  }
  static bool logical(int id, const std::vector<FunctionArg>& args) {
    kor::interp::Value v = call(id, args);
    EXPECT_EQ(v.kind, kor::interp::kLogical) << "function " << id;
    return v.i != 0;
  }
  static int32_t date(int id, const std::vector<FunctionArg>& args) {
    kor::interp::Value v = call(id, args);
    EXPECT_EQ(v.kind, kor::interp::kDate) << "function " << id;
    return v.date;
  }
};

}  // namespace kor::test
