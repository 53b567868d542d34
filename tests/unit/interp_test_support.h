// Shared set-up for unit tests of the interpreter: a fresh run state and a
// message-box answer that lets raised errors unwind as Ignore does.
#pragma once
#include <gtest/gtest.h>

#include "expr/function_dispatch.h"
#include "host/config.h"
#include "host/run_state.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/memvar_statements.h"
#include "interp/program.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "ui/console.h"
#include "win/message_box.h"
#include "win/message_box_presenter.h"

namespace kor::testing {

class InterpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool once = [] {
      kor::host::install_tables();
      return true;
    }();
    (void)once;
    kor::host::reset_run_state(kor::host::ConfigSettings{});
    kor::win::set_message_box_presenter(
        [](const std::string&, const std::string&, unsigned) { return kor::win::kIdIgnore; });
  }
  void TearDown() override { kor::win::set_message_box_presenter(nullptr); }

  // Runs f, which must raise run-time error n.
  template <class F>
  void expect_error(int n, F f) {
    EXPECT_THROW(f(), kor::interp::ErrorUnwind);
    EXPECT_EQ(kor::interp::g_error.last_error, n);
    kor::interp::reset_stack();
  }
};

}  // namespace kor::testing
